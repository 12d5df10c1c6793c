/*
 * Builds the path afresh on every call and creates neither folder nor file.
 */
#include "app/desktop/AppSettings.h"

#include <QStandardPaths>

namespace AppSettings {

QString Path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vlanalyse/settings.ini");
}

} // namespace AppSettings
