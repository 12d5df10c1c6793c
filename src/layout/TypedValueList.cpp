/*
 * Holds a stored value as one flat run of typed items, in which begin and end items mark nested
 * lists. The typed read calls all go through Take, which compares the next item with the expected
 * kind and either moves on or throws EValueListError. The writer only appends, so balancing the
 * lists is up to its caller.
 */
#include "layout/TypedValueList.h"

#include <string>
#include <utility>

namespace vl::layout {

const char *DescribeValueKind(TValueItem::Kind kind)
{
    switch (kind) {
    case TValueItem::BeginList:
        return "the start of a list";
    case TValueItem::Integer:
        return "an integer";
    case TValueItem::Text:
        return "a text";
    case TValueItem::EndList:
        return "the end of the list";
    }
    return "an unknown item";
}

TValueReader::TValueReader(TValueList items) : items_(std::move(items)) {}

// The reference points into items_, which no read changes, so it stays valid after the position
// has moved.
const TValueItem &TValueReader::Take(TValueItem::Kind expected)
{
    const std::string place = " at item " + std::to_string(position_ + 1);
    if (AtEnd())
        throw EValueListError(std::string("Expected ") + DescribeValueKind(expected) + place +
                              ", but the value ends there");
    const TValueItem &item = items_[position_];
    if (item.kind != expected)
        throw EValueListError(std::string("Expected ") + DescribeValueKind(expected) + place +
                              ", found " + DescribeValueKind(item.kind));
    // Reached only on a match: a failed read leaves the position on the offending item.
    ++position_;
    return item;
}

void TValueReader::ReadListBegin()
{
    Take(TValueItem::BeginList);
}

qint32 TValueReader::ReadInteger()
{
    return Take(TValueItem::Integer).integer;
}

QByteArray TValueReader::ReadText()
{
    return Take(TValueItem::Text).text;
}

void TValueReader::ReadListEnd()
{
    Take(TValueItem::EndList);
}

void TValueWriter::WriteListBegin()
{
    items_.push_back({TValueItem::BeginList, 0, {}});
}

void TValueWriter::WriteInteger(qint32 value)
{
    items_.push_back({TValueItem::Integer, value, {}});
}

void TValueWriter::WriteText(const QByteArray &text)
{
    items_.push_back({TValueItem::Text, 0, text});
}

void TValueWriter::WriteListEnd()
{
    items_.push_back({TValueItem::EndList, 0, {}});
}

} // namespace vl::layout
