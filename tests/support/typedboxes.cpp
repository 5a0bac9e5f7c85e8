/*
 * Holds the shared pieces of the typed-box table. It provides the standard inputs each box is
 * tried with, and step builders returned as std::function that click a named button, switch to
 * debug mode (Option1) or tick to serve a recorded request. It also builds expected accepted
 * inputs and range-write frames, with CRCs worked out by frameText.
 */
#include "support/typedboxes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "support/panelbench.h"

namespace xw::test {

QStringList standardInputs()
{
    // The list runs from empty and blank input through negative, too large, exponent, fractional,
    // hex, non-ASCII and full-width digits to very long text.
    return {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("-5"),
        QStringLiteral("99999999"),
        QStringLiteral("1e10"),
        QString(300, QLatin1Char('9')),
        QStringLiteral("12.5"),
        QStringLiteral("0x1A"),
        QStringLiteral("1A"),
        QStringLiteral("测试"),
        QStringLiteral("１２"),
        QString(300, QLatin1Char('x')),
    };
}

std::function<void(QWidget &)> click(const QString &button)
{
    return [button](QWidget &w) {
        // A missing button is passed over silently, so a misspelt name gives a row that sends
        // nothing.
        if (auto *b = w.findChild<QPushButton *>(button))
            b->click();
    };
}

void debugMode(PanelBase &panel)
{
    // Option1 is clicked, not set, so the panel's mode switch runs, and only when it exists and is
    // not yet checked.
    if (panel.Option1 && !panel.Option1->isChecked())
        panel.Option1->click();
}

std::function<void(PanelBase &)> debugClick(const QString &button)
{
    return [button](PanelBase &p) {
        debugMode(p);
        click(button)(p);
    };
}

std::function<void(PanelBase &)> debugWith(bool manual, const QString &box, const QString &text)
{
    return [manual, box, text](PanelBase &p) {
        debugMode(p);
        if (auto *c = p.findChild<QCheckBox *>(QStringLiteral("Check_Phase")))
            c->setChecked(manual);
        if (!box.isEmpty())
            if (auto *e = p.findChild<QLineEdit *>(box))
                e->setText(text);
    };
}

std::function<void(PanelBase &)> requestThenTick(const QString &button, std::function<bool(PanelBase &)> pending)
{
    return [button, pending](PanelBase &p) {
        click(button)(p);
        // The tick is fired only when pending says a request waits, so a click that already sent
        // adds no extra poll.
        if (pending(p))
            p.Timer1->fire();
    };
}

Accepted accepts(const QString &input, const QString &frame)
{
    // The frame body goes through frameText, which appends a CRC computed bit by bit rather than
    // by the bus.
    return {{input, {frameText(frame.toLatin1().constData())}}};
}

Valid rangeWrite65535(bool voltage, const QString &where, const QString &shown, const QStringList &before)
{
    // These full frames with CRC are fixed in the code. The other range word keeps 00 FA or 00 05,
    // and the requests in before come first.
    return {QStringLiteral("65535"),
            before + QStringList{voltage ? QStringLiteral("01 10 00 53 00 02 04 FF FF 00 05 76 A1")
                                         : QStringLiteral("01 10 00 53 00 02 04 00 FA FF FF 97 07")},
            where, shown};
}

} // namespace xw::test
