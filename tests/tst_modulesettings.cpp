// The setting-list resolver and the settings block's frames: which code a
// shown text stands for, the refusal of a text that matches nothing, and the
// read/write frames of one settings register.
#include <QComboBox>
#include <QtTest>

#include "bus/frame.h"
#include "panels/common/modulesettings.h"
#include "platform/dialogs.h"

using namespace xw;

// Lets std::optional<int> serve as a QTest data column and as a QFETCH type.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A prefixed list: each item's leading number is its code, so "1 上传" stands for 1.
SettingList upload()
{
    return SettingList::prefixed(QStringLiteral("RS485主动上传"), {QStringLiteral("0 不上传"), QStringLiteral("1 上传")});
}

SettingList fftFilter()
{
    // The first item's code is 2, taken from its text and not its position, and the last item has
    // a two-digit code.
    return SettingList::prefixed(QStringLiteral("FFT计算滤波"),
                                 {QStringLiteral("2=10Hz 高通(默认)"), QStringLiteral("0=不滤波"),
                                  QStringLiteral("1=5Hz 高通"), QStringLiteral("14=15Hz~35Hz 带通")});
}

SettingList units()
{
    // A numbered list: its items carry no code of their own, so the code is the position: "1" is
    // 0, "10" is 1, "100" is 2.
    return SettingList::numbered(QStringLiteral("脉宽值周期单位"),
                                 {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100")});
}

// Items are split at '=', so the name after it resolves too.
SettingList responseTime()
{
    return SettingList::prefixed(QStringLiteral("更新时间"), {QStringLiteral("0=正常时间"), QStringLiteral("1=时间减半"),
                                                              QStringLiteral("2=四分之一时间")});
}

} // namespace

class TestModuleSettings : public QObject {
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("code");
        // The rows trace the resolver's rules: text is trimmed, a bare number resolves only when
        // it equals an item's code, a name matches without its prefix or after '=', case is
        // ignored, and part of a name, empty text and the design text resolve to nothing.
        QTest::newRow("item text") << "upload" << "1 上传" << std::optional<int>(1);
        QTest::newRow("item text, blanks around") << "upload" << "  0 不上传 " << std::optional<int>(0);
        QTest::newRow("bare number equal to a code") << "upload" << "1" << std::optional<int>(1);
        QTest::newRow("bare number without an item") << "upload" << "2" << std::optional<int>();
        QTest::newRow("name without its prefix") << "upload" << "上传" << std::optional<int>(1);
        QTest::newRow("part of a name") << "responseTime" << "半" << std::optional<int>();
        QTest::newRow("name after '='") << "responseTime" << "时间减半" << std::optional<int>(1);
        QTest::newRow("empty") << "responseTime" << "" << std::optional<int>();
        QTest::newRow("design text") << "upload" << "0 or 1" << std::optional<int>();
        QTest::newRow("first item is not code 0") << "fft" << "2=10Hz 高通(默认)" << std::optional<int>(2);
        QTest::newRow("two-digit code") << "fft" << "14" << std::optional<int>(14);
        QTest::newRow("name, any case") << "fft" << "5hz 高通" << std::optional<int>(1);
        // In a numbered list the exact item text comes before any reading as a code: "1" is item
        // 0, and "2" matches no item text.
        QTest::newRow("number items: exact text first") << "units" << "1" << std::optional<int>(0);
        QTest::newRow("number items: a code is not an item") << "units" << "2" << std::optional<int>();
        QTest::newRow("number items: 100") << "units" << "100" << std::optional<int>(2);
    }
    void resolve()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        QFETCH(std::optional<int>, code);
        const SettingList l = list == "upload" ? upload()
            : list == "fft"                    ? fftFilter()
            : list == "units"                  ? units()
                                               : responseTime();
        QCOMPARE(resolveSetting(l, text), code);
    }

    void lastReadWins()
    {
        // What the last read put into a box writes back the code it came from,
        // even where the text alone would mean another code or none.
        const SettingList l = units();
        QCOMPARE(resolveSetting(l, QStringLiteral("7"), SettingReadBack{QStringLiteral("7"), 7}), std::optional<int>(7));
        // "10" differs from the read-back text "7", so the read-back is ignored and the list gives
        // position 1.
        QCOMPARE(resolveSetting(l, QStringLiteral("10"), SettingReadBack{QStringLiteral("7"), 7}), std::optional<int>(1));
    }

    void boxRefusesUnmatchedText()
    {
        auto dialogs = std::make_shared<ScriptedDialogs>();
        Dialogs::install(dialogs);
        QComboBox combo;
        combo.setEditable(true);
        // The box fills the combo with the list's two items.
        SettingBox box(&combo, upload());
        QCOMPARE(combo.count(), 2);
        // showRead puts the read text in the box and remembers its code, so "1" resolves to 1.
        box.showRead(1, QStringLiteral("1"));
        QCOMPARE(combo.currentText(), QString("1"));
        QCOMPARE(box.checkedCode(nullptr), std::optional<int>(1));
        combo.setEditText(QStringLiteral("0 or 1"));
        // Unmatched text yields no code and shows the refusal dialog named after the list.
        QCOMPARE(box.checkedCode(nullptr), std::optional<int>());
        QCOMPARE(dialogs->lastText(), settingRefusalText(QStringLiteral("RS485主动上传"), QStringLiteral("0 or 1")));
        QCOMPARE(dialogs->shown.last().title, QString("提示"));
        QVERIFY(dialogs->lastText().contains(QStringLiteral("RS485主动上传")));
    }

    void frames()
    {
        QCOMPARE(hexSpaced(settingReadFrame(1, 0x00E9)), QString("01 03 00 E9 00 01 55 FE"));
        // Function 06 writes the code as one register: 50 goes out as 0x0032.
        QCOMPARE(hexSpaced(settingWriteFrame(1, 0x00EA, 2)), QString("01 06 00 EA 00 02 29 FF"));
        QCOMPARE(hexSpaced(settingWriteFrame(1, 0x00EE, 50)), QString("01 06 00 EE 00 32 68 2A"));
        // Bit 15 of a read value is cleared.
        QCOMPARE(int(settingValue(QByteArray::fromHex("01030280050000"))), 5);
    }
};

QTEST_MAIN(TestModuleSettings)
#include "tst_modulesettings.moc"
