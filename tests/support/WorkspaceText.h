#pragma once

#include "core/analysis/ParentLines.h"
#include "core/text/TextList.h"

#include <QStringList>
#include <QtGlobal>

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

// Parent lines given in the form the lists show them, split at their first " has parent ";
// the pieces are held for as long as the tests run.
inline void SetLines(vl::ParentLineList &list, const QStringList &lines)
{
    static vl::TextList pieces;
    const std::string joint = " has parent ";
    list.Clear();
    for (int k = 0; k < lines.size(); ++k) {
        const std::string line = lines[k].toStdString();
        const size_t at = line.find(joint);
        if (at == std::string::npos)
            qFatal("not a parent line: %s", line.c_str());
        pieces.Add(line.substr(0, at));
        pieces.Add(line.substr(at + joint.size()));
        list.Add(pieces.At(pieces.Count() - 2), pieces.At(pieces.Count() - 1), k);
    }
}

inline QStringList LinesOf(const vl::ParentLineList &list)
{
    return QLines(list.Texts());
}
