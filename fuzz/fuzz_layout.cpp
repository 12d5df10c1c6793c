// Arbitrary bytes as a stored ChildMetrics value: the first byte picks the text or the byte
// form and how many children the panel has; the rest is the value. Read, bind, lay out,
// resize, write back and read the written value again.
#include "layout/LayoutErrors.h"
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListBytes.h"
#include "layout/ValueListText.h"
#include "support/StoredLayoutChildren.h"

#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>

using namespace vl::layout;

namespace {

TValueList Decode(bool byteForm, const QByteArray &value)
{
    return byteForm ? DecodeValueListBytes(value) : DecodeValueListText(value);
}

// Reads the value into a panel whose children exist already, as a stored value read again.
void ReadIntoPanel(TLayoutPanel &panel, const TValueList &items)
{
    TValueReader reader(items);
    try {
        panel.ReadChildMetrics(reader);
    } catch (const EValueListError &) {
    } catch (const ELayoutErr &) {
    }
}

void LayOut(TLayoutPanel &panel)
{
    try {
        panel.DoLayout();
    } catch (const ELayoutErr &) {
    }
    // A resize runs a pass of its own; its errors are signalled, not thrown.
    panel.resize(panel.width() + 37, panel.height() + 11);
    QCoreApplication::sendPostedEvents();
}

void WriteAndReadBack(TLayoutPanel &panel, int children)
{
    TValueWriter writer;
    try {
        panel.WriteChildMetrics(writer);
    } catch (const ELayoutErr &) {
        return;
    }
    // Both stored forms of what was written must read back.
    const TValueList &written = writer.Items();
    if (Decode(false, EncodeValueListText(written)) != written ||
        Decode(true, EncodeValueListBytes(written)) != written)
        std::abort();
    TLayoutPanel again;
    again.resize(300, 200);
    AddStoredLayoutChildren(again, children);
    ReadIntoPanel(again, written);
    LayOut(again);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool byteForm = data[0] & 1;
    const int children = (data[0] >> 1) % 5;
    const QByteArray value(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TValueList items;
    try {
        items = Decode(byteForm, value);
    } catch (const EValueListError &) {
        return 0;
    }
    // As the window is loaded: the value first, the children afterwards.
    TLayoutPanel panel;
    panel.resize(300, 200);
    ReadIntoPanel(panel, items);
    AddStoredLayoutChildren(panel, children);
    QCoreApplication::sendPostedEvents();
    LayOut(panel);
    WriteAndReadBack(panel, children);
    return 0;
}
