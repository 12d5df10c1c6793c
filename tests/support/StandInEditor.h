#pragma once

// A text editor for the window's tests (header only): a script on the PATH that writes each
// argument it gets on a line of its own.
#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

struct StandInEditor
{
    StandInEditor() : oldPath(qgetenv("PATH"))
    {
        WriteFileBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                    record.toUtf8() + "\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    }
    ~StandInEditor() { qputenv("PATH", oldPath); }
    StandInEditor(const StandInEditor &) = delete;
    StandInEditor &operator=(const StandInEditor &) = delete;

    // What the editor was started with; empty until it has run.
    QStringList Arguments() const
    {
        if (!QFile::exists(record))
            return {};
        QString text = QString::fromUtf8(ReadFileBytes(record));
        text.chop(1);
        return text.split(u'\n');
    }

    QTemporaryDir bin;
    QString program = bin.filePath("stand-in-editor");
    QString record = bin.filePath("arguments");
    QByteArray oldPath;
};
