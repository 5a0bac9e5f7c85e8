/*
 * Implements Dialogs in two ways: a real one built on QMessageBox and QInputDialog, and
 * ScriptedDialogs, which records each box and answers from queues. A single shared pointer, held
 * in current(), decides which one runs. instance() dereferences that pointer, and install()
 * replaces it, so callers reach whichever implementation is installed.
 */
#include "platform/dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace xw {

namespace {

class RealDialogs : public Dialogs {
public:
    Answer message(const QString &text, const QString &title, Icon icon, Buttons buttons,
                   QWidget *parent) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        // Each entry holds a button's role, its caption and the Answer returned when it is
        // clicked. The list order is the button order, so made[i] pairs with list[i].
        struct B { QMessageBox::ButtonRole role; const char *text; Answer answer; };
        QList<B> list;
        switch (buttons) {
        case Buttons::Ok: list = {{QMessageBox::AcceptRole, "确定", Answer::Ok}}; break;
        case Buttons::OkCancel:
            list = {{QMessageBox::AcceptRole, "确定", Answer::Ok},
                    {QMessageBox::RejectRole, "取消", Answer::Cancel}};
            break;
        case Buttons::AbortRetryIgnore:
            list = {{QMessageBox::RejectRole, "终止(&A)", Answer::Abort},
                    {QMessageBox::AcceptRole, "重试(&R)", Answer::Retry},
                    {QMessageBox::ActionRole, "忽略(&I)", Answer::Ignore}};
            break;
        case Buttons::YesNo:
            list = {{QMessageBox::YesRole, "是(&Y)", Answer::Yes},
                    {QMessageBox::NoRole, "否(&N)", Answer::No}};
            break;
        }
        QList<QPushButton *> made;
        for (const B &b : list)
            made.append(box.addButton(QString::fromUtf8(b.text), b.role));
        // The first button listed (Ok, Abort or Yes) becomes the default, so pressing Enter
        // chooses it.
        box.setDefaultButton(made.first());
        box.exec();
        // The clicked button is matched back to its Answer by index in made.
        for (int i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i])
                return list[i].answer;
        // Closed with Escape or the close box: the cancelling answer.
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::OkCancel: return Answer::Cancel;
        case Buttons::AbortRetryIgnore: return Answer::Abort;
        case Buttons::YesNo: return Answer::No;
        }
        // Fallback after the switch, for a buttons value outside the four cases.
        return Answer::Cancel;
    }

    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, QWidget *parent) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        // A cancelled or closed box gives nullopt, which keeps it apart from an accepted empty
        // text.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }
};

// A function-local static, so the real dialogs are created on first use. The reference is returned
// so that install() can replace the pointer in place.
std::shared_ptr<Dialogs> &current()
{
    static std::shared_ptr<Dialogs> dialogs = std::make_shared<RealDialogs>();
    return dialogs;
}

} // namespace

Dialogs &Dialogs::instance()
{
    return *current();
}

void Dialogs::install(std::shared_ptr<Dialogs> dialogs)
{
    // A null argument puts a fresh RealDialogs back, so instance() always has an object to
    // dereference.
    current() = dialogs ? std::move(dialogs) : std::make_shared<RealDialogs>();
}

Dialogs::Answer ScriptedDialogs::message(const QString &text, const QString &title, Icon icon,
                                         Buttons buttons, QWidget *)
{
    // The box is recorded before it is answered, so onShow, texts() and lastText() all see it.
    shown.append({text, title, icon, buttons, false});
    if (onShow)
        onShow(shown.last());
    // Scripted answers are used first in, first out. Once the queue is empty, the first button's
    // answer is returned: Ok for Ok and OkCancel, Abort for AbortRetryIgnore, Yes for YesNo.
    if (!answers.isEmpty())
        return answers.takeFirst();
    switch (buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    case Buttons::YesNo: return Answer::Yes;
    }
    return Answer::Ok;
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &title,
                                              const QString &defaultText, QWidget *)
{
    // Input boxes are recorded as OkCancel with isInput set, keeping the proposed text.
    shown.append({prompt, title, Icon::None, Buttons::OkCancel, true, defaultText});
    if (onShow)
        onShow(shown.last());
    if (!inputs.isEmpty())
        return inputs.takeFirst();
    // With no scripted input left, the default text is accepted as if Ok were pressed.
    return defaultText;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out.append(s.text);
    return out;
}

} // namespace xw
