#include "platform/settingsstore.h"

#include <QSettings>

namespace xw {

// Stored per user under organisation and application `app`, as "section/key".
void SettingsStore::save(const QString &app, const QString &section, const QString &key,
                         const QString &value)
{
    QSettings settings(app, app);
    settings.setValue(section + QLatin1Char('/') + key, value);
}

QString SettingsStore::get(const QString &app, const QString &section, const QString &key,
                           const QString &defaultValue)
{
    QSettings settings(app, app);
    return settings.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

} // namespace xw
