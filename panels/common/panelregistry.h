#pragma once
// The dispatch registry: panel name -> factory. Panel families register their
// panels from registerAllPanels(); the shell opens panels only through here.
#include <QString>
#include <QHash>
#include <QStringList>
#include <functional>

class QWidget;

namespace xw {

class PanelRegistry {
public:
    using Factory = std::function<QWidget *()>;
    static PanelRegistry &instance();
    void add(const QString &panel, Factory factory);
    bool has(const QString &panel) const;
    // A new, unshown panel; nullptr when the panel is not registered.
    QWidget *create(const QString &panel) const;
    QStringList names() const;

private:
    QHash<QString, Factory> m_factories;
};

// Registers every panel family (panels/registerall.cpp).
void registerAllPanels();

} // namespace xw
