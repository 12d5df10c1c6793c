/*
 * Turns a command template or a desktop entry's Exec value into a list whose first item is the
 * program. Both conversions split into words first and put the file in afterwards, so blanks or
 * quotes in a file name cannot split or regroup arguments. They share one splitter under different
 * backslash rules, and an empty command gives an empty list.
 */
#include "app/desktop/EditorCommand.h"

#include <QFile>
#include <QTextStream>
#include <QUrl>

namespace {

// Words split at unquoted blanks; quotes group, a backslash takes the next character as it
// is (inside quotes too). quotedOnly: backslashes escape only inside quotes, as in Exec lines.
QStringList SplitWords(const QString &text, bool quotedOnly)
{
    QStringList words;
    QString word;
    // Kept apart from word being empty, so that a pair of quotes with nothing between them still
    // gives an empty argument.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to escape and is kept as a plain character.
        if (c == u'\\' && i + 1 < text.size() && (quoted || !quotedOnly)) {
            word += text.at(++i);
            inWord = true;
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // No blank follows the last word to push it out. An unclosed quote also ends here, with the
    // rest of the text as one word.
    if (inWord)
        words << word;
    return words;
}

// A single pass from left to right, so inserted text is never scanned again: a file named "a%l"
// keeps its name, and "%%f" gives "%f". Unknown codes stay as written.
QString WithFileAndLine(QString word, const QString &file, int line)
{
    QString result;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i) == u'%' && i + 1 < word.size()) {
            const QChar code = word.at(i + 1);
            if (code == u'f' || code == u'l' || code == u'%') {
                result += code == u'f'   ? file
                          : code == u'l' ? QString::number(line)
                                         : QStringLiteral("%");
                ++i;
                continue;
            }
        }
        result += word.at(i);
    }
    return result;
}

// The string escapes of a desktop entry value: \s, \n, \t, \r and \\.
QString UnescapeDesktopValue(const QString &value)
{
    QString result;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != u'\\' || i + 1 == value.size()) {
            result += value.at(i);
            continue;
        }
        // An unknown pair such as \" keeps its backslash, which SplitWords still needs to take the
        // quote as escaped.
        const QChar next = value.at(++i);
        if (next == u's')
            result += u' ';
        else if (next == u'n')
            result += u'\n';
        else if (next == u't')
            result += u'\t';
        else if (next == u'r')
            result += u'\r';
        else if (next == u'\\')
            result += u'\\';
        else
            result += QString(u'\\') + next;
    }
    return result;
}

} // namespace

namespace EditorCommand {

QStringList Arguments(const QString &command, const QString &file, int line)
{
    QStringList arguments;
    bool namesFile = false;
    for (const QString &word : SplitWords(command, false)) {
        namesFile = namesFile || word.contains(QStringLiteral("%f"));
        arguments << WithFileAndLine(word, file, line);
    }
    // An empty list stays empty; with the file appended, the file itself would become the program
    // to start.
    if (!namesFile && !arguments.isEmpty())
        arguments << file;
    return arguments;
}

QStringList DesktopExecArguments(const QString &exec, const QString &file)
{
    QStringList arguments;
    bool namesFile = false;
    // Two layers of escapes, undone in this order: in a quoted word, four backslashes in the entry
    // become two here and one after splitting.
    for (const QString &word : SplitWords(UnescapeDesktopValue(exec), true)) {
        if (word == u"%f" || word == u"%F") {
            arguments << file;
            namesFile = true;
        } else if (word == u"%u" || word == u"%U") {
            arguments << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
            namesFile = true;
        } else if (word.size() == 2 && word.at(0) == u'%' && word.at(1) != u'%') {
            // The word goes entirely, leaving no empty argument in its place.
            continue; // %i, %c, %k and the deprecated codes
        } else {
            arguments << QString(word).replace(QStringLiteral("%%"), QStringLiteral("%"));
        }
    }
    if (!namesFile && !arguments.isEmpty())
        arguments << file;
    return arguments;
}

QString DesktopExecOf(const QString &desktopFilePath)
{
    QFile entry(desktopFilePath);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&entry);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Each group header sets the flag anew, so an Exec line in another group, such as an
        // action's, is passed over.
        if (line.startsWith(u'['))
            inMainGroup = line == u"[Desktop Entry]";
        else if (inMainGroup && line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5).trimmed();
    }
    return {};
}

} // namespace EditorCommand
