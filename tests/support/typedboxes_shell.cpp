#include "support/typedboxes.h"

#include <QLineEdit>

#include "bus/module1.h"
#include "shell/frmconfig.h"
#include "shell/frmoptions.h"
#include "shell/windows.h"
#include "support/panelbench.h"

namespace xw::test {

namespace {

QWidget *optionsDialog()
{
    M1().ModuleSelected = 1;
    openOptionsDialog();
    return FrmOptions::current();
}

QWidget *addressDialog()
{
    M1().ModuleSelected = 1;
    openConfigDialog();
    return FrmConfig::current();
}

} // namespace

QList<ShellBox> shellBoxes()
{
    // The options dialog of a wired collector (ranges at 0x0053, zero
    // suppression at 0x004E) and of a wireless meter (upload interval 0x0058
    // and count 0x0059). "12.5" is rounded to 12; the range boxes of the
    // dialog start with the module's 250 V and 5 A.
    const QString wired = QStringLiteral("QAFI31"), wireless = QStringLiteral("QABU41");
    const QString twelve = QStringLiteral("12.5");
    // The address box puts "1" in place of any number above 254 as it is
    // typed, so those inputs send address 1 (baud code 1: the port's 9600).
    const QStringList toOne = {frameText("01 10 00 50 00 02 04 00 01 00 01")};
    return {
        {QStringLiteral("options"), wired, optionsDialog, QStringLiteral("Text2"), QStringLiteral("65535|65536"),
         click(QStringLiteral("Command2")),
         rangeWrite65535(true),
         accepts(twelve, "01 10 00 53 00 02 04 00 0C 00 05")},
        {QStringLiteral("options"), wired, optionsDialog, QStringLiteral("Text3"), QStringLiteral("65535|65536"),
         click(QStringLiteral("Command2")),
         rangeWrite65535(false),
         accepts(twelve, "01 10 00 53 00 02 04 00 FA 00 0C")},
        {QStringLiteral("options"), wired, optionsDialog, QStringLiteral("Text4"), QStringLiteral("0到200|101"),
         click(QStringLiteral("Command5")),
         {QStringLiteral("200"), {QStringLiteral("01 10 00 4E 00 01 02 00 C8 A8 28")}, {}, QStringLiteral("模块配置成功!")},
         accepts(twelve, "01 10 00 4E 00 01 02 00 0C")},
        {QStringLiteral("options"), wireless, optionsDialog, QStringLiteral("Text5"), QStringLiteral("0到35999|36000"),
         click(QStringLiteral("Command6")),
         {QStringLiteral("35999"), {QStringLiteral("01 06 00 58 8C 9F 2C B1")}, {},
          QStringLiteral("模块配置成功!时间写入10代表1秒")},
         accepts(twelve, "01 06 00 58 00 0C")},
        {QStringLiteral("options"), wireless, optionsDialog, QStringLiteral("Text6"), QStringLiteral("0到47|48"),
         click(QStringLiteral("Command7")),
         {QStringLiteral("47"), {QStringLiteral("01 06 00 59 00 2F 18 05")}, {}, QStringLiteral("主动上传参数个数配置成功!")},
         accepts(twelve, "01 06 00 59 00 0C")},
        {QStringLiteral("address"), wired, addressDialog, QStringLiteral("Text1"), QStringLiteral("0到254"),
         click(QStringLiteral("Command1")),
         {QStringLiteral("254"), {QStringLiteral("01 10 00 50 00 02 04 00 FE 00 01 56 A3")}, {},
          QStringLiteral("模块配置成功!")},
         {{QStringLiteral("99999999"), toOne}, {QStringLiteral("1e10"), toOne}, {QString(300, QLatin1Char('9')), toOne}}},
    };
}

} // namespace xw::test
