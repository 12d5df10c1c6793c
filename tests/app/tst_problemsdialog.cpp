#include "app/ProblemsDialog.h"
#include "app/TForm1.h"
#include "app/THETreeView.h"
#include "app/TwoPanelStatusBar.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const vl::ThemeProblems kProblems = {
    {12, vl::Severity::Warning, "keyword-case", "b", {}, {}},
    {3, vl::Severity::Note, "picture-case", "c", {}, {}},
    {7, vl::Severity::Error, "missing-parent", "a", {"Hand"}, {}},
    {20, vl::Severity::Error, "missing-picture", "d", {}, {"/t/x.bmp"}},
};

QStringList Column(const QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

// Runs check on the next popup menu (or modal dialog) that comes up, once.
void WhenShown(const std::function<void(QWidget *)> &check, bool popup = true)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check, popup] {
        QWidget *shown =
            popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (shown == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        check(shown);
    });
    timer->start();
}

} // namespace

class TestProblemsDialog : public QObject
{
    Q_OBJECT

private slots:
    void tableSortsAndFilters();
    void doubleClickOpensTheThemeFile();
    void treeMenuOffersTheReport();
};

void TestProblemsDialog::tableSortsAndFilters()
{
    ProblemsDialog dialog("/t/theme.INI", kProblems,
                          [](const QString &, const QString &) { return true; });
    QTableView *table = dialog.Table();
    QCOMPARE(Column(table, ProblemsDialog::LineColumn), (QStringList{"3", "7", "12", "20"}));
    QCOMPARE(Column(table, ProblemsDialog::MessageColumn).at(1), QString("a [missing-parent]"));
    QCOMPARE(dialog.Summary()->text(), QString("2 errors, 1 warning, 1 note"));
    table->sortByColumn(ProblemsDialog::SeverityColumn, Qt::AscendingOrder);
    QCOMPARE(Column(table, ProblemsDialog::SeverityColumn),
             (QStringList{"error", "error", "warning", "note"}));
    table->sortByColumn(ProblemsDialog::LineColumn, Qt::DescendingOrder);
    QCOMPARE(Column(table, ProblemsDialog::LineColumn), (QStringList{"20", "12", "7", "3"}));
    dialog.SeverityFilter()->setCurrentIndex(1);
    QCOMPARE(Column(table, ProblemsDialog::LineColumn), (QStringList{"20", "7"}));
    dialog.SeverityFilter()->setCurrentIndex(3);
    QCOMPARE(Column(table, ProblemsDialog::MessageColumn), QStringList{"c [picture-case]"});
    dialog.SeverityFilter()->setCurrentIndex(0);
    QCOMPARE(table->model()->rowCount(), 4);
}

void TestProblemsDialog::doubleClickOpensTheThemeFile()
{
    QStringList opened;
    bool hasProgram = true;
    ProblemsDialog dialog("/t/theme.INI", kProblems,
                          [&](const QString &file, const QString &folder) {
                              opened << file << folder;
                              return hasProgram;
                          });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView *table = dialog.Table();
    const QRect cell = table->visualRect(table->model()->index(1, 2));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened, (QStringList{"/t/theme.INI", "/t"}));
    hasProgram = false;
    emit table->doubleClicked(table->model()->index(0, 0));
    QCOMPARE(dialog.Hint()->text(), QString("The desktop has no program to open /t/theme.INI"));
}

void TestProblemsDialog::treeMenuOffersTheReport()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool enabled = true;
    WhenShown([&](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QString("Problems..."));
        enabled = menu->actions().first()->isEnabled();
        menu->close();
    });
    emit form.TreeView1->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!enabled);

    const QString theme = fixturePath("check/mixed-line-ends.INI");
    form.FileListBox1DblClick(theme);
    const QString status = form.StatusBar1->PanelText(0);
    QStringList lines;
    WhenShown([&](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu != nullptr);
        enabled = menu->actions().first()->isEnabled();
        WhenShown(
            [&](QWidget *dialog) {
                auto *problems = qobject_cast<ProblemsDialog *>(dialog);
                QVERIFY(problems != nullptr);
                lines = Column(problems->Table(), ProblemsDialog::LineColumn);
                problems->reject();
            },
            false);
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit form.TreeView1->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(enabled);
    QCOMPARE(lines, (QStringList{"7", "9", "11"}));
    // The report runs on its own lists: the window's status and outline are as they were.
    QCOMPARE(form.StatusBar1->PanelText(0), status);
    QCOMPARE(form.Workspace().TreeView1.NodeCount(), 1);
}

QTEST_MAIN(TestProblemsDialog)
#include "tst_problemsdialog.moc"
