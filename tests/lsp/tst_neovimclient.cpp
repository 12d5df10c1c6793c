// Neovim's own language client, headless and scripted, talks to the server: this program,
// started again with --serve, is the server (the protocol on its standard streams, analyses by
// the stand-in analyser).
#include "app/lsp/RunLanguageServer.h"
#include "lsp/FakeAnalyser.h"
#include "support/ProgramRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// Neovim 0.7 has no vim.lsp.start: the client is started, then attached to the buffer.
constexpr char kScript[] = R"lua(
local result = {}
local diagnostics = {}
local theme = os.getenv('VL_THEME')
local client_id = vim.lsp.start_client({
  name = 'vlanalyse',
  cmd = { os.getenv('VL_SERVER'), '--serve' },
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
-- Whether diagnostics numbering count come after the first seen messages.
local function published(count, seen)
  return vim.wait(10000, function()
    local last = diagnostics[#diagnostics]
    return #diagnostics > seen and #last.diagnostics == count
  end, 20)
end
vim.cmd('edit ' .. vim.fn.fnameescape(theme))
vim.lsp.buf_attach_client(0, client_id)
result.opened = published(2, 0)
local answers = vim.lsp.buf_request_sync(0, 'textDocument/hover', {
  textDocument = { uri = vim.uri_from_bufnr(0) },
  position = { line = 1, character = 1 },
}, 5000)
result.hovered = answers ~= nil and answers[client_id] ~= nil and answers[client_id].err == nil
local before = #diagnostics
vim.api.nvim_buf_set_lines(0, 1, 2, false, { 'PARENTID=fine' })
result.edited = published(1, before)
vim.lsp.get_client_by_id(client_id).stop()
vim.wait(5000, function() return result.exit ~= nil end, 20)
local file = io.open(os.getenv('VL_RESULT'), 'w')
file:write(vim.fn.json_encode(result))
file:close()
vim.cmd('qall!')
)lua";

} // namespace

class TestNeovimClient : public QObject
{
    Q_OBJECT

private slots:
    void openEditAndStop();
};

void TestNeovimClient::openEditAndStop()
{
    const QString nvim = QStandardPaths::findExecutable(QStringLiteral("nvim"));
    QVERIFY2(!nvim.isEmpty(), "nvim is missing: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("script.lua"), kScript);
    // Line feeds alone on disk: the server reads the file and reports them.
    write(QStringLiteral("THEME.INI"), "OBJID=a\nPARENTID=BAD\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VL_SERVER"), QCoreApplication::applicationFilePath());
    environment.insert(QStringLiteral("VL_THEME"), dir.filePath(QStringLiteral("THEME.INI")));
    environment.insert(QStringLiteral("VL_RESULT"), dir.filePath(QStringLiteral("result.json")));
    // Neovim's log, state and data stay in the temporary folder.
    for (const char *variable :
         {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.insert(QString::fromLatin1(variable), dir.path());
    const ProgramResult run = RunProgram(nvim,
                                         {"--headless", "-u", "NONE", "-i", "NONE", "-n", "-c",
                                          "luafile " + dir.filePath(QStringLiteral("script.lua"))},
                                         environment);
    QVERIFY2(run.started && run.exitCode == 0, run.err.constData());

    QFile resultFile(dir.filePath(QStringLiteral("result.json")));
    QVERIFY2(resultFile.open(QIODevice::ReadOnly), run.err.constData());
    const QJsonObject result = QJsonDocument::fromJson(resultFile.readAll()).object();
    QCOMPARE(result["server"].toString(), QStringLiteral("vlanalyse"));
    QVERIFY2(result["opened"].toBool(), "no bad-word and lf-line-ends diagnostics after opening");
    QVERIFY(result["hovered"].toBool());
    QVERIFY2(result["edited"].toBool(), "the diagnostics did not follow the edit");
    QCOMPARE(result["exit"].toInt(-1), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
        FakeAnalyser analyser;
        vl::lsp::LanguageServerOptions options;
        options.pause = std::chrono::milliseconds(50);
        return vl::lsp::RunLanguageServerOnStandardStreams(analyser, options);
    }
    TestNeovimClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_neovimclient.moc"
