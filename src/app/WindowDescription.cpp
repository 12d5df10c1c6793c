#include "WindowDescription.h"

#include <QString>

void ReadStoredLayout(TLayoutPanel &, const QString &)
{
    // Filled in with the stored layout values.
}
