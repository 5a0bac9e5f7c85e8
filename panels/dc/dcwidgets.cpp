/*
 * Builds labelled grids of read-only value boxes for the DC panels. valueFrame names each label
 * and box by its control index and places them as label-box column pairs. It stores each box at
 * its index in the caller's list, padding the list with nulls as needed.
 */
#include "panels/dc/dcwidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "panels/common/formwidgets.h"

namespace xw::dc {

QGroupBox *valueFrame(const QString &caption, const QStringList &labels, int first, int columns,
                      QList<QLineEdit *> &boxes, const QString &frameName)
{
    auto *frame = new QGroupBox(caption);
    if (!frameName.isEmpty())
        frame->setObjectName(frameName);
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < labels.size(); ++i) {
        const int index = first + i;
        auto *label = named(plainLabel(labels.at(i)), QStringLiteral("LabText3_%1").arg(index));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = named(new QLineEdit, QStringLiteral("Text3_%1").arg(index));
        box->setReadOnly(true);
        // A signed reading with five decimals.
        sizeToText(box, {QStringLiteral("+00000.00000"), QStringLiteral("-00000.00000")});
        // With four columns, item 5 goes to row 1 and grid columns 2 and 3; a columns value of 0
        // or less stacks every item in one column.
        const int row = columns > 0 ? i / columns : i;
        const int col = columns > 0 ? (i % columns) * 2 : 0;
        grid->addWidget(label, row, col);
        grid->addWidget(box, row, col + 1);
        while (boxes.size() <= index)
            boxes.append(nullptr);
        boxes[index] = box;
    }
    return frame;
}

QStringList numberedLabels(const QString &prefix, int n, const QString &suffix)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out.append(prefix + QString::number(i) + suffix);
    return out;
}

} // namespace xw::dc
