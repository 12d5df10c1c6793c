#include "core/outline/OutlineFile.h"

#include "core/text/AnalysisErrors.h"
#include "core/text/OutputTarget.h"

namespace vl {

void WriteOutlineFile(const OutlineTree &tree, const std::string &path)
{
    OutputTarget target(path);
    // Write fails by throwing: every piece is taken.
    tree.WriteOutline([&target](const char *bytes, size_t size) {
        target.Write(std::string_view(bytes, size));
        return true;
    });
    target.Commit();
}

void SaveOutline(const OutlineTree &tree, const std::string &path)
{
    try {
        WriteOutlineFile(tree, path);
    } catch (const EOutputError &error) {
        // Whatever failed, the export's own text; the reason goes along for whoever shows it.
        throw EOutputError("Cannot create file " + path, error.Reason());
    }
}

} // namespace vl
