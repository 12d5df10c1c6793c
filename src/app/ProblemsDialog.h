#pragma once

#include "app/desktop/AppSettings.h"
#include "core/check/ThemeProblem.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// The report on a theme file as a table of line, severity, code and message: sortable by
// any column, filtered by severity, the whole of the selected problem below the table. A
// double click or Enter opens the theme in the author's text editor at the problem's line.
class ProblemsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column
    {
        LineColumn,
        SeverityColumn,
        CodeColumn,
        MessageColumn
    };

    // Opens a file at a line in a text editor; returns why it could not, or the empty text.
    using LineOpener = std::function<QString(const QString &file, int line)>;

    ProblemsDialog(const QString &themePath, const vl::ThemeProblems &problems, LineOpener opener,
                   QWidget *parent = nullptr, QString settingsPath = AppSettings::Path());
    ~ProblemsDialog() override;

    QTableView *Table() const { return table_; }
    QComboBox *SeverityFilter() const { return filter_; }
    QLabel *Summary() const { return summary_; }
    QPlainTextEdit *Details() const { return details_; }
    QLabel *Hint() const { return hint_; }

private:
    void Fill(const vl::ThemeProblems &problems);
    void LayOut();
    void FilterBySeverity(int choice);
    void ShowDetails();
    void OpenAtProblem(const QModelIndex &index);

    QString themePath_;
    LineOpener opener_;
    QString settingsPath_;
    QStandardItemModel *model_;
    QSortFilterProxyModel *proxy_;
    QTableView *table_;
    QComboBox *filter_;
    QLabel *summary_;
    QPlainTextEdit *details_;
    QLabel *hint_;
};
