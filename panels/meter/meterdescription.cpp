/*
 * Builds each meter description once, on first call, as a function-local static filled by a
 * lambda, and returns a reference to it. DQAKOH starts as a copy of DQAKO's description, so every
 * field it does not overwrite (current design, labels, buttons Command9 and Command7, clear
 * variant G) follows DQAKO; DQADI is filled on its own.
 */
#include "panels/meter/meterdescription.h"

namespace xw::meter {

namespace {

QStringList commonNotes()
{
    // The two shared note lines: index 0 describes alarm functions 0-4, index 1 the special
    // functions 5-8.
    return {QStringLiteral("报警功能：0-关闭；1-下限报警；2-上限报警；3-上下限报警;4-区域"),
            QStringLiteral("特殊报警功能：5-下限报警；6-上限报警；7-上下限报警;8-区域")};
}

} // namespace

const MeterDescription &dqako()
{
    static const MeterDescription d = [] {
        MeterDescription m;
        m.panel = QStringLiteral("DQAKO");
        m.caption = QStringLiteral("QAKO/QAKE/QAKI产品测试窗口");
        m.voltageDesign = QStringLiteral("500");
        m.currentDesign = QStringLiteral("20");
        m.alarmRegisters = 6;
        m.hysteresisDesign = QStringLiteral("20");
        m.hysteresisLabel = QStringLiteral("回差");
        m.pulseLabel = QStringLiteral("脉冲值");
        m.relayStateLabel = QStringLiteral("继电器状态：");
        m.relayStateShown = false;
        m.thresholdPercent = false;
        m.pulseButton = QStringLiteral("Command9");
        m.rangeButton = QStringLiteral("Command7");
        m.energyClear = EnergyClearVariant::G;
        // DQAKO uses its own first function line, ending in a semicolon, and takes only the shared
        // special-function line.
        m.alarmNotes = QStringList{QStringLiteral("报警阀值设置为量程的%比关系; "),
                                   QStringLiteral("报警功能：0-关闭；1-下限报警；2-上限报警；3-上下限报警;4-区域;"),
                                   commonNotes().at(1),
                                   QStringLiteral("报警功能1-4时阀值设置为1-120(对应量程1-120%); "),
                                   QStringLiteral("5-8时阀值为1-1200(对应量程0.1-120%); "),
                                   QStringLiteral("报警参数;7电压 8电流,其它对应说明书寄存器； "),
                                   QStringLiteral("延时报警;1 代表持续 100ms")};
        return m;
    }();
    return d;
}

const MeterDescription &dqakoh()
{
    static const MeterDescription d = [] {
        // Copying here also initialises DQAKO's description first, if it was not yet built.
        MeterDescription m = dqako();
        m.panel = QStringLiteral("DQAKOH");
        m.caption = QString(); // the window has no caption text
        m.voltageDesign = QStringLiteral("200");
        // The poll reads five alarm registers, and clearing hysteresisDesign means MeterPanel
        // builds no hysteresis box and the alarm write leaves that register out.
        m.alarmRegisters = 5;
        m.hysteresisDesign.clear();
        m.hysteresisLabel.clear();
        m.alarmNotes = QStringList{QStringLiteral("报警阀值设置为量程的%比; "), commonNotes().at(0)};
        return m;
    }();
    return d;
}

const MeterDescription &dqadi()
{
    static const MeterDescription d = [] {
        MeterDescription m;
        m.panel = QStringLiteral("DQADI");
        m.caption = QStringLiteral("XW-QAFE/QADI/QADO产品测试窗口");
        m.voltageDesign = QStringLiteral("400");
        m.currentDesign = QStringLiteral("50");
        m.alarmRegisters = 6;
        m.hysteresisDesign = QStringLiteral("1");
        m.hysteresisLabel = QStringLiteral("报警回差");
        m.pulseLabel = QStringLiteral("脉冲值:");
        m.relayStateLabel = QStringLiteral("继电器状态");
        m.relayStateShown = true;
        // Shows the relay state box and puts a % after both threshold boxes.
        m.thresholdPercent = true;
        m.pulseButton = QStringLiteral("Command5");
        m.rangeButton = QStringLiteral("Command10");
        m.energyClear = EnergyClearVariant::F;
        m.alarmNotes = QStringList{
            QStringLiteral("报警阀值设置为量程的%比关系;  报警回差设置范围为1-100(代表量程的0.1-10%)"),
            commonNotes().at(0), commonNotes().at(1),
            QStringLiteral("报警功能1-4时阀值设置为1-120(对应量程1-120%); "),
            QStringLiteral("5-8时阀值为1-1200(对应量程0.1-120%); ")};
        return m;
    }();
    return d;
}

} // namespace xw::meter
