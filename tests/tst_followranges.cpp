// Value boxes that follow their range boxes (followRanges): the sizing runs
// at once when the following starts, then once a turn of the event loop for
// all the range boxes changed in that turn, only when their texts differ from
// those last sized for, and never after its owner is gone.
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <utility>

#include "panels/common/widestvalues.h"
#include "support/shellfixture.h"

using namespace xw;
using xw::test::turnFor;

namespace {

// Texts given to range boxes, in order: the box's index and its new text.
using Edits = QList<QPair<int, QString>>;

// Range boxes A, B and C under one owner, followed by a sizing that records
// the texts it saw.
struct Followed {
    std::unique_ptr<QWidget> owner = std::make_unique<QWidget>();
    QList<QPointer<QLineEdit>> ranges;
    QList<QStringList> runs; // the range texts at each sizing run

    Followed()
    {
        QList<QLineEdit *> boxes;
        for (const char *text : {"250", "5", "10"})
            boxes.append(new QLineEdit(QString::fromLatin1(text), owner.get()));
        ranges = {boxes.begin(), boxes.end()};
        followRanges(owner.get(), boxes, [this] { runs.append(texts()); });
    }
    QStringList texts() const
    {
        QStringList t;
        for (const QPointer<QLineEdit> &r : ranges)
            t.append(r ? r->text() : QStringLiteral("(gone)"));
        return t;
    }
};

} // namespace

class TestFollowRanges : public QObject {
    Q_OBJECT
private slots:
    // The first sizing runs at once, before any event loop turns: a window
    // is sized before it first shows.
    void sizesAtOnceWhenFollowingStarts()
    {
        const quint64 before = rangeSizingRuns();
        Followed f;
        QCOMPARE(f.runs, QList<QStringList>{f.texts()});
        QCOMPARE(rangeSizingRuns() - before, quint64(1));
    }

    // What one turn of the event loop does to the range boxes (box index and
    // the text it is given, in order), and whether that gives a sizing run.
    void oneRunATurn_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<bool>("sized");
        QTest::newRow("one box") << Edits{{0, "65535"}} << true;
        QTest::newRow("three boxes") << Edits{{0, "65535"}, {1, "9999"}, {2, "1"}} << true;
        QTest::newRow("one box, keystroke by keystroke")
            << Edits{{0, "2"}, {0, "25"}, {0, "250"}, {0, "2500"}} << true;
        QTest::newRow("a box cleared") << Edits{{2, ""}} << true;
        QTest::newRow("the same texts") << Edits{{0, "250"}, {1, "5"}} << false;
        QTest::newRow("changed and back") << Edits{{0, "65535"}, {1, "7"}, {0, "250"}, {1, "5"}}
                                          << false;
    }
    void oneRunATurn()
    {
        QFETCH(Edits, edits);
        QFETCH(bool, sized);
        Followed f;
        const QStringList opened = f.texts();
        const quint64 before = rangeSizingRuns();
        for (const auto &[box, text] : edits)
            f.ranges[box]->setText(text);
        QCOMPARE(f.runs.size(), 1); // nothing sized before the loop turns
        QVERIFY(turnFor(f.owner.get()));
        QList<QStringList> expected{opened};
        if (sized)
            expected.append(f.texts());
        QCOMPARE(f.runs, expected);
        QCOMPARE(rangeSizingRuns() - before, quint64(sized ? 1 : 0));

        // The next turn's change is sized in the next turn.
        f.ranges[0]->setText(QStringLiteral("400"));
        QVERIFY(turnFor(f.owner.get()));
        expected.append(f.texts());
        QCOMPARE(f.runs, expected);
    }

    // A run queued for an owner that is destroyed before the loop turns never
    // comes.
    void noRunAfterTheOwnerIsGone()
    {
        Followed f;
        f.ranges[0]->setText(QStringLiteral("65535"));
        const quint64 before = rangeSizingRuns();
        f.owner.reset();
        QObject other;
        QVERIFY(turnFor(&other));
        QCOMPARE(rangeSizingRuns(), before);
        QCOMPARE(f.runs.size(), 1);
    }
};

QTEST_MAIN(TestFollowRanges)
#include "tst_followranges.moc"
