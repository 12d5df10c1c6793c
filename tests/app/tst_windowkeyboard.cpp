/*
 * Drives a TForm1 with simulated keys and reads what it tells assistive tools. The form of a test
 * is shown through ShowOnTheme on a theme folder in a temporary home, which initTestCase has to
 * fill before any form exists. TabChain holds the expected controls in Tab order, and the tests
 * for Tab, for visible focus and for accessible names all walk that one list, so a control added
 * to the window belongs there. The other tests press shortcuts, or open the right-hand tree's menu
 * by key and read its entries.
 */
#include "app/TForm1.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/DriveComboBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/FilterComboBox.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/THETreeView.h"
#include "support/MessageBoxCloser.h"
#include "support/TestSupport.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// The window driven from the keyboard alone, and described to assistive tools.
class TestWindowKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabGoesThroughTheControlsInOrder();
    void shortcutsRunTheCommands_data();
    void shortcutsRunTheCommands();
    void focusIsVisibleOnEveryControl();
    void everyControlIsNamedAndDescribed();
    void rightTreeMenuFromTheKeyboard();

private:
    void ShowOnTheme(TForm1 &form);
    QList<QWidget *> TabChain(TForm1 &form) const;

    QTemporaryDir home_;
};

namespace {

// Walks depth first and lists a node before its children. The starting node itself is not added,
// and a null child is skipped along with whatever lies below it.
void CollectAccessible(QAccessibleInterface *node, QList<QAccessibleInterface *> &found)
{
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            found << child;
            CollectAccessible(child, found);
        }
    }
}

} // namespace

void TestWindowKeyboard::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
    // One object with one image entry is enough for the menu test. The picture it names is never
    // written.
    WriteFileBytes(home_.filePath("Theme/Clock.INI"),
                   "OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\nIMAGEFILE clock.bmp\r\n!OBJECT\r\n");
}

void TestWindowKeyboard::ShowOnTheme(TForm1 &form)
{
    form.SetThemeDir(home_.filePath("Theme"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// The order is the test: each control must hand the focus to the next one here, and the last back
// to the first.
QList<QWidget *> TestWindowKeyboard::TabChain(TForm1 &form) const
{
    return {ui::DriveComboBox1(form), ui::DirectoryListBox1(form), ui::FileListBox1(form),
            ui::Analyse(form),        ui::AddProperties(form),     ui::Exporttofile(form),
            ui::TreeView1(form),      ui::ObjectProps(form),       ui::ScrollBox1(form),
            ui::FilterComboBox1(form)};
}

void TestWindowKeyboard::tabGoesThroughTheControlsInOrder()
{
    TForm1 form;
    ShowOnTheme(form);
    form.activateWindow();
    // A disabled widget takes no focus, so Tab would pass the buttons by. They are enabled
    // directly, without reading a theme first.
    for (QPushButton *button : {ui::Analyse(form), ui::AddProperties(form), ui::Exporttofile(form)})
        button->setEnabled(true);
    const QList<QWidget *> chain = TabChain(form);
    chain.first()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), chain.first());
    // Runs one step past the end to check the wrap: with 10 controls, i = 10 gives 10 % 10 = 0,
    // the first control again.
    for (qsizetype i = 1; i <= chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), chain.at(i % chain.size()));
    }
}

void TestWindowKeyboard::shortcutsRunTheCommands_data()
{
    // The first column is the object name that findChild looks for, the second the text on the
    // button. They differ for "AddProperties" and "Add Properties".
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Analyse") << "Analyse"
                             << "Analyse" << QKeySequence(Qt::ALT | Qt::Key_A);
    QTest::newRow("Add Properties") << "AddProperties"
                                    << "Add Properties" << QKeySequence(Qt::ALT | Qt::Key_P);
    QTest::newRow("Export") << "Exporttofile"
                            << "Export" << QKeySequence(Qt::ALT | Qt::Key_E);
}

void TestWindowKeyboard::shortcutsRunTheCommands()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, keys);
    TForm1 form;
    form.SetDocumentOpener([](const QString &, const QString &) {});
    ShowOnTheme(form);
    form.activateWindow();
    // Shortcuts reach only an active window. Without this wait the first key press would count no
    // click merely because it came too early.
    QTRY_VERIFY(form.isActiveWindow());
    auto *control = form.findChild<QPushButton *>(button);
    QVERIFY(control != nullptr);
    // text() would include an '&' marking a mnemonic, so an exact match shows that the caption
    // carries none. The key is told in the tool tip instead, which must end in the form "(Alt+A)".
    QCOMPARE(control->text(), caption);
    QVERIFY2(control->toolTip().endsWith("(" + keys.toString(QKeySequence::NativeText) + ")"),
             qPrintable(control->toolTip()));
    int clicked = 0;
    connect(control, &QPushButton::clicked, [&clicked] { ++clicked; });
    // A disabled button's key does nothing.
    QTest::keySequence(&form, keys);
    QCOMPARE(clicked, 0);
    control->setEnabled(true);
    // In place before the key press, because a modal box opened by the command would keep
    // keySequence from returning.
    MessageBoxCloser closer;
    QTest::keySequence(&form, keys);
    QCOMPARE(clicked, 1);
}

void TestWindowKeyboard::focusIsVisibleOnEveryControl()
{
    TForm1 form;
    ShowOnTheme(form);
    form.activateWindow();
    for (QPushButton *button : {ui::Analyse(form), ui::AddProperties(form), ui::Exporttofile(form)})
        button->setEnabled(true);
    for (QWidget *control : TabChain(form)) {
        // In the form's coordinates, since the picture is grabbed from the form. Whatever the form
        // paints within this rectangle counts, not just the control's own drawing.
        const QRect area(control->mapTo(&form, QPoint(0, 0)), control->size());
        // Away from the control, then on it.
        QWidget *elsewhere =
            control == ui::TreeView1(form) ? ui::ObjectProps(form) : ui::TreeView1(form);
        // The focus has to leave first, otherwise both pictures could show the focused state. The
        // left tree serves as the other place, except when it is itself the control being checked.
        elsewhere->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), elsewhere);
        const QImage without = form.grab(area).toImage();
        control->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control);
        const QImage with = form.grab(area).toImage();
        QVERIFY2(with != without, qPrintable(control->objectName()));
    }
}

void TestWindowKeyboard::everyControlIsNamedAndDescribed()
{
    TForm1 form;
    ShowOnTheme(form);
    QList<QAccessibleInterface *> found;
    CollectAccessible(QAccessible::queryAccessibleInterface(&form), found);
    QList<QWidget *> controls = TabChain(form);
    // These are not in the Tab chain but still need a name and a description.
    controls << ui::VLImage(form) << ui::StatusBar1(form) << ui::StatusBar1(form)->Panel(0)
             << ui::StatusBar1(form)->Panel(1);
    for (QWidget *control : controls) {
        QAccessibleInterface *reached = nullptr;
        // Searches the nodes reached from the form. Asking for the control's interface directly
        // would succeed even if no parent listed it as a child, and a screen reader could then not
        // find it.
        for (QAccessibleInterface *node : found) {
            if (node->object() == control)
                reached = node;
        }
        QVERIFY2(reached != nullptr, qPrintable(control->objectName() + " is not reached"));
        QVERIFY2(!reached->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        QVERIFY2(!reached->text(QAccessible::Description).isEmpty(),
                 qPrintable(control->objectName()));
    }
    // The buttons' names are their captions.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(ui::AddProperties(form))->text(QAccessible::Name),
        QString("Add Properties"));
}

void TestWindowKeyboard::rightTreeMenuFromTheKeyboard()
{
    TForm1 form;
    ShowOnTheme(form);
    // Read, analyse, add properties: the right-hand tree gets its image entry from these steps in
    // this order.
    form.FileListBox1DblClick(home_.filePath("Theme/Clock.INI"));
    form.AnalyseClick();
    form.AddPropertiesClick();
    // Key_Down moves over visible rows only, so the image entry must be unfolded before two steps
    // can land on it.
    ui::ObjectProps(form)->expandAll();
    ui::ObjectProps(form)->setFocus();
    MessageBoxCloser closer; // clock.bmp is not there
    QTest::keyClick(ui::ObjectProps(form), Qt::Key_Down);
    QTest::keyClick(ui::ObjectProps(form), Qt::Key_Down);
    QCOMPARE(ui::ObjectProps(form)->SelectedNode()->Text(),
             std::string_view("IMAGEFILE clock.bmp"));
    QStringList offered;
    // Registered before the key press. The entries are compared right after keyClick, so the menu
    // has to be shown, read and closed by then.
    WhenShown([&offered](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu != nullptr);
        // A greyed entry gets a suffix, so the comparison below also demands that each listed
        // entry is enabled.
        for (const QAction *action : menu->actions())
            offered << action->text() + (action->isEnabled() ? "" : " (disabled)");
        menu->close();
    });
    QTest::keyClick(ui::ObjectProps(form), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(offered, (QStringList{"Open Picture", "Problems...", "Open at Line", "Find...", "",
                                   "Text Editor..."}));
}

QTEST_MAIN(TestWindowKeyboard)
#include "tst_windowkeyboard.moc"
