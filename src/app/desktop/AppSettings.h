#pragma once

#include <QString>

// The program's own settings file, $XDG_CONFIG_HOME/vlanalyse/settings.ini: what the user
// chose (the text editor, following file changes, dialog sizes). The window's place is kept
// beside it by WindowPlacement.
namespace AppSettings {

QString Path();

} // namespace AppSettings
