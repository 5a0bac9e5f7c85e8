#pragma once
#include <QString>

namespace xw {

// The per-user settings store, keyed by application, section and key.
struct SettingsStore {
    static void save(const QString &app, const QString &section, const QString &key,
                     const QString &value);
    static QString get(const QString &app, const QString &section, const QString &key,
                       const QString &defaultValue = QString());
};

} // namespace xw
