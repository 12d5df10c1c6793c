#pragma once

#include "app/DocumentOpener.h"
#include "core/ThemeProblem.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// The report on a theme file as a table of line, severity and message: sortable by any
// column, filtered by severity; a double click opens the theme file in the desktop's
// program for it (or says that the desktop has none).
class ProblemsDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column
    {
        LineColumn,
        SeverityColumn,
        MessageColumn
    };

    ProblemsDialog(const QString &themePath, const vl::ThemeProblems &problems,
                   DocumentOpener opener, QWidget *parent = nullptr);

    QTableView *Table() const { return table_; }
    QComboBox *SeverityFilter() const { return filter_; }
    QLabel *Summary() const { return summary_; }
    QLabel *Hint() const { return hint_; }

private:
    void Fill(const vl::ThemeProblems &problems);
    void FilterBySeverity(int choice);
    void OpenThemeFile();

    QString themePath_;
    DocumentOpener opener_;
    QStandardItemModel *model_;
    QSortFilterProxyModel *proxy_;
    QTableView *table_;
    QComboBox *filter_;
    QLabel *summary_;
    QLabel *hint_;
};
