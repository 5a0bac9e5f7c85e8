#pragma once
// Every message box and input box of the program goes through Dialogs, so that
// tests can answer them. The real implementation uses QMessageBox/QInputDialog.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace xw {

class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNo };
    enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

    virtual ~Dialogs() = default;
    virtual Answer message(const QString &text, const QString &title,
                           Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
                           QWidget *parent = nullptr) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &defaultText = QString(),
                                         QWidget *parent = nullptr) = 0;

    static Dialogs &instance();
    // Installs a replacement (tests); nullptr restores the real dialogs.
    static void install(std::shared_ptr<Dialogs> dialogs);
};

// Convenience wrappers.
inline Dialogs::Answer showMessage(const QString &text, const QString &title,
                                   Dialogs::Icon icon = Dialogs::Icon::None,
                                   Dialogs::Buttons buttons = Dialogs::Buttons::Ok,
                                   QWidget *parent = nullptr)
{
    return Dialogs::instance().message(text, title, icon, buttons, parent);
}

// Test double: records every box and answers from a script (default: the first
// button of the box, i.e. Ok / Abort / Yes).
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString text, title;
        Icon icon;
        Buttons buttons;
        bool isInput = false;
        QString defaultText{}; // input boxes: the text proposed
    };
    QList<Shown> shown;
    QList<Answer> answers;              // consumed in order by message()
    QList<std::optional<QString>> inputs; // consumed in order by input()
    std::function<void(const Shown &)> onShow; // runs inside the box (e.g. to click during it)

    Answer message(const QString &text, const QString &title, Icon icon, Buttons buttons,
                   QWidget *parent) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText, QWidget *parent) override;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QStringList texts() const;
    void clear() { shown.clear(); answers.clear(); inputs.clear(); }
};

} // namespace xw
