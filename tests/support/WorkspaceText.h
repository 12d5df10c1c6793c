#pragma once

#include "core/text/TextList.h"

#include <QStringList>

inline void SetLines(vl::TextList &list, const QStringList &lines)
{
    list.Clear();
    for (const QString &line : lines)
        list.Add(line.toStdString());
}

inline QStringList LinesOf(const vl::TextList &list)
{
    QStringList lines;
    for (const std::string &line : list.Lines())
        lines << QString::fromStdString(line);
    return lines;
}

inline QStringList QLines(const std::vector<std::string> &lines)
{
    QStringList result;
    for (const std::string &line : lines)
        result << QString::fromStdString(line);
    return result;
}
