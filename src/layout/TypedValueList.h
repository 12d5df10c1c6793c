#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

namespace vl::layout {

// A malformed stored value: says what was expected and where.
class EValueListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One item of a stored list of typed values.
struct TValueItem
{
    enum Kind
    {
        BeginList,
        Integer,
        Text,
        EndList
    };
    Kind kind = Integer;
    qint32 integer = 0;
    QByteArray text;

    bool operator==(const TValueItem &other) const = default;
};

using TValueList = std::vector<TValueItem>;

// Reads a typed value list item by item; every step checks what it finds.
class TValueReader
{
public:
    explicit TValueReader(TValueList items);

    void ReadListBegin();
    qint32 ReadInteger();
    QByteArray ReadText();
    void ReadListEnd();
    bool AtEnd() const { return position_ >= items_.size(); }

private:
    const TValueItem &Take(TValueItem::Kind expected);

    TValueList items_;
    std::size_t position_ = 0;
};

// Collects a typed value list item by item.
class TValueWriter
{
public:
    void WriteListBegin();
    void WriteInteger(qint32 value);
    void WriteText(const QByteArray &text);
    void WriteListEnd();

    const TValueList &Items() const { return items_; }

private:
    TValueList items_;
};

// Name of an item kind for error texts ("an integer", "the end of the list", ...).
const char *DescribeValueKind(TValueItem::Kind kind);

} // namespace vl::layout
