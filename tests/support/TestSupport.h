#pragma once

#include <QString>

// Folder of the test fixtures in the source tree.
inline QString fixturePath(const QString &relative)
{
    return QStringLiteral(VL_FIXTURE_DIR "/") + relative;
}
