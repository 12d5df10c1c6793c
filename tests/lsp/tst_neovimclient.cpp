// Neovim's own language client, headless and scripted, talks to the program (vlanalyse --lsp)
// on a theme with known problems: the diagnostics, the symbols, the jumps, hover, completion
// and rename, then an edit of the buffer that the diagnostics follow.
#include "support/ProgramRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Neovim 0.7 has no vim.lsp.start: the client is started, then attached to the buffer. Every
// finding goes into a JSON file the test reads.
constexpr char kScript[] = R"lua(
local result = {}
local diagnostics = {}
local theme = os.getenv('VL_THEME')
local client_id = vim.lsp.start_client({
  name = 'vlanalyse',
  cmd = { os.getenv('VL_SERVER'), '--lsp' },
  root_dir = vim.fn.fnamemodify(theme, ':h'),
  on_init = function(_, initialize_result)
    result.server = initialize_result.serverInfo.name
  end,
  handlers = {
    ['textDocument/publishDiagnostics'] = function(_, params)
      table.insert(diagnostics, params)
    end,
  },
  on_exit = function(code) result.exit = code end,
})
local function codes(params)
  local list = {}
  for _, d in ipairs(params.diagnostics) do table.insert(list, d.code) end
  return list
end
-- Diagnostics published after the first seen ones for the buffer's current version.
local function published(seen)
  local ok = vim.wait(30000, function()
    local last = diagnostics[#diagnostics]
    local version = vim.lsp.util.buf_versions[vim.api.nvim_get_current_buf()]
    return #diagnostics > seen and last.version == version
  end, 20)
  if not ok then return nil end
  return codes(diagnostics[#diagnostics])
end
local function ask(method, params)
  params.textDocument = { uri = vim.uri_from_bufnr(0) }
  local answers = vim.lsp.buf_request_sync(0, method, params, 30000)
  if answers == nil or answers[client_id] == nil then return nil end
  return answers[client_id].result
end
local function at(line, character) return { line = line, character = character } end

vim.cmd('edit ' .. vim.fn.fnameescape(theme))
result.fileformat = vim.bo.fileformat
vim.lsp.buf_attach_client(0, client_id)
result.opened = published(0)

local symbols = ask('textDocument/documentSymbol', {})
result.symbols = {}
for _, s in ipairs(symbols or {}) do table.insert(result.symbols, s.name) end
local definition = ask('textDocument/definition', { position = at(9, 11) })
result.definition = definition and definition[1] and definition[1].range.start.line
local references = ask('textDocument/references',
  { position = at(1, 7), context = { includeDeclaration = false } })
result.references = {}
for _, r in ipairs(references or {}) do table.insert(result.references, r.range.start.line) end
local hover = ask('textDocument/hover', { position = at(14, 7) })
result.hover = hover and hover.contents.value
local completion = ask('textDocument/completion', { position = at(13, 13) })
result.completion = {}
for _, item in ipairs((completion and completion.items) or {}) do
  table.insert(result.completion, item.label)
end

local seen = #diagnostics
local edit = ask('textDocument/rename', { position = at(1, 7), newName = 'Watch' })
vim.lsp.util.apply_workspace_edit(edit, 'utf-16')
result.renamed = vim.api.nvim_buf_get_lines(0, 0, -1, false)
result.afterRename = published(seen)

seen = #diagnostics
vim.api.nvim_buf_set_lines(0, 21, 22, false, { 'PARENTID Watch' })
result.edited = published(seen)

vim.lsp.get_client_by_id(client_id).stop()
vim.wait(30000, function() return result.exit ~= nil end, 20)
local file = io.open(os.getenv('VL_RESULT'), 'w')
file:write(vim.fn.json_encode(result))
file:close()
vim.cmd('qall!')
)lua";

// Zero-based lines as the protocol counts them.
constexpr char kTheme[] = "OBJECT\r\n"           // 0
                          "OBJID Clock\r\n"      // 1
                          "PARENTID 0\r\n"       // 2
                          "COMMENTS\r\n"         // 3
                          "The clock face\r\n"   // 4
                          "!COMMENTS\r\n"        // 5
                          "!OBJECT\r\n"          // 6
                          "OBJECT\r\n"           // 7
                          "OBJID Hand\r\n"       // 8
                          "PARENTID Clock\r\n"   // 9
                          "!OBJECT\r\n"          // 10
                          "OBJECT\r\n"           // 11
                          "OBJID Tip\r\n"        // 12
                          "PARENTID Hand\r\n"    // 13
                          "!OBJECT\r\n"          // 14
                          "OBJECT\r\n"           // 15
                          "OBJID Hand\r\n"       // 16
                          "PARENTID Clock\r\n"   // 17
                          "!OBJECT\r\n"          // 18
                          "OBJECT\r\n"           // 19
                          "OBJID Lost\r\n"       // 20
                          "PARENTID Nowhere\r\n" // 21
                          "!OBJECT\r\n"          // 22
                          "objid later\r\n";     // 23

QStringList Strings(const QJsonValue &list)
{
    QStringList strings;
    for (const QJsonValue &value : list.toArray())
        strings << (value.isDouble() ? QString::number(value.toInt()) : value.toString());
    return strings;
}

} // namespace

// Holds a single scenario, because the steps in the script build on one buffer: the rename turns
// Clock into Watch, and the later edit names Watch as the parent.
class TestNeovimClient : public QObject
{
    Q_OBJECT

private slots:
    void problemsSymbolsJumpsAndRename();
};

// Runs the whole script in one Neovim process and checks its findings afterwards from the JSON
// file. The script itself asserts nothing, so a step that got no answer shows up here as a missing
// or default value.
void TestNeovimClient::problemsSymbolsJumpsAndRename()
{
    const QString nvim = QStandardPaths::findExecutable(QStringLiteral("nvim"));
    QVERIFY2(!nvim.isEmpty(), "nvim is missing: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    // Opens without the Text flag, so bytes reach the disk unchanged and the CR LF ends of the
    // theme survive on every platform. The QFile closes as the lambda returns, which means both
    // files are complete before Neovim starts. The lambda has to return void, since QVERIFY can
    // leave it with a bare return.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("script.lua"), kScript);
    write(QStringLiteral("THEME.INI"), kTheme);

    // Starts from the environment of the test itself, so that Neovim keeps PATH and the rest, then
    // adds the three variables the script reads with os.getenv.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VL_SERVER"), QStringLiteral(VL_BINARY_DIR "/vlanalyse"));
    environment.insert(QStringLiteral("VL_THEME"), dir.filePath(QStringLiteral("THEME.INI")));
    environment.insert(QStringLiteral("VL_RESULT"), dir.filePath(QStringLiteral("result.json")));
    // Neovim's log, state and data stay in the temporary folder.
    for (const char *variable :
         {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.insert(QString::fromLatin1(variable), dir.path());
    // The flags keep the run independent of the user's setup: -u NONE loads no configuration, -i
    // NONE no shada file, and -n makes no swap file. The script ends the process itself with
    // qall!, as there is nobody to close a headless editor.
    const ProgramResult run = RunProgram(nvim,
                                         {"--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                                          "luafile " + dir.filePath(QStringLiteral("script.lua"))},
                                         environment);
    QVERIFY2(run.started && run.exitCode == 0, run.err.constData());

    QFile resultFile(dir.filePath(QStringLiteral("result.json")));
    // Writing the result is the last thing the script does before quitting, so this file exists
    // only if all earlier steps ran through. What Neovim printed to its error output serves as the
    // message otherwise.
    QVERIFY2(resultFile.open(QIODevice::ReadOnly), run.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(resultFile.readAll()).object();
    QCOMPARE(result["server"].toString(), QStringLiteral("vlanalyse"));
    // Neovim picks dos only when the lines end in CR LF, so this confirms that the theme arrived
    // with its line ends intact.
    QCOMPARE(result["fileformat"].toString(), QStringLiteral("dos"));
    QCOMPARE(Strings(result["opened"]),
             (QStringList{"duplicate-name", "missing-parent", "keyword-case"}));
    // The script collects the outermost names only, so children nested under a symbol do not
    // appear in this list.
    QCOMPARE(Strings(result["symbols"]), (QStringList{"Clock", "Left out of the outline"}));
    QCOMPARE(result["definition"].toInt(-1), 1);
    QCOMPARE(Strings(result["references"]), (QStringList{"9", "17"}));
    QVERIFY2(result["hover"].toString().contains("`Theme` › `Clock` › `Hand` › `Tip`"),
             qPrintable(result["hover"].toString()));
    // Completion is asked for at the end of "PARENTID Hand" inside the block of Tip. Tip is not
    // offered as its own parent, and Hand appears once although two objects carry the name.
    QCOMPARE(Strings(result["completion"]), (QStringList{"Clock", "Hand", "Lost"}));
    // These are the buffer's lines after the workspace edit, without line ends. Using value()
    // turns a line that is not there into an empty string, so a shortened buffer fails the
    // comparison instead of an index check.
    const QStringList renamed = Strings(result["renamed"]);
    QCOMPARE(renamed.value(1), QStringLiteral("OBJID Watch"));
    QCOMPARE(renamed.value(9), QStringLiteral("PARENTID Watch"));
    QCOMPARE(renamed.value(17), QStringLiteral("PARENTID Watch"));
    // The problems stay the same because the name and both references changed together; a PARENTID
    // still naming Clock would point at no object.
    QCOMPARE(Strings(result["afterRename"]),
             (QStringList{"duplicate-name", "missing-parent", "keyword-case"}));
    QCOMPARE(Strings(result["edited"]), (QStringList{"duplicate-name", "keyword-case"}));
    // The script stops the client and waits for its exit code before writing the file; -1 here
    // means that no exit was seen in time.
    QCOMPARE(result["exit"].toInt(-1), 0);
}

QTEST_GUILESS_MAIN(TestNeovimClient)

#include "tst_neovimclient.moc"
