#pragma once
// The main window's page "Status": the chart, the enlarged tooth with "Tönn:", the action label,
// the group buttons with their sub-buttons, the buttons that act at once, the action menu, the
// DMF table, the buttons "Geyma í skjöl", "Afrita mynd", "Afrita uppl.", "Prenta mynd" and
// "saga tannar", and the page "Eldri status" (its list and the older chart with its date). All
// rules are TVorpGard's; the page shows its state and hands it the clicks and keys.
#include "chart/vorpgard.h"
#include "patients/openpatient.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace glimra {

class ChartView;
class TannStaekkun;

// What the page needs of the main window.
struct StatusPageHost {
    std::function<void(const QString &page)> showPage; // "Kort", "Status"
    std::function<void(const QString &text)> statusText;
    std::function<int()> printScale; // VorpSkali
    std::function<OpenPatientValues()> patient;
};

class StatusPage : public QWidget {
    Q_OBJECT
public:
    StatusPage(TVorpGard &gard, StatusPageHost host, QWidget *parent = nullptr);

    ChartView *chart() const { return m_chart; }
    ChartView *olderChart() const { return m_older; }
    TannStaekkun *enlargement() const { return m_staekkun; }
    QTabWidget *pages() const { return m_pages; }
    // The action menu as it is now (marker names from the settings).
    QMenu *actionMenu();

    // The group button of group 1-7 or -1 (markers) pressed (true) or released.
    void pressGroup(int group, bool down);
    // A sub-button, a button without a group or a menu item with this code.
    void chooseAction(int code);
    // "Geyma í skjöl" (also "Geyma Status sem eldri Status" of the menu "Kort"): the status in
    // memory stored as an older status of today.
    void storeOlder();
    // "Finna ...": lists the older statuses; a double click on one shows it.
    void findOlder();
    void showOlder(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QToolButton *makeButton(const QString &name, const QString &text, int code);
    void showSubButtons(int group);
    void hideSubButtons();
    void updateAction();
    void updateTooth();
    void updateDmf();
    void tonnNrEntered();
    void letterTyped(QChar letter);
    void copyPicture();
    void copyInfo();
    void printPicture();
    void toothHistory();

    TVorpGard &m_gard;
    StatusPageHost m_host;
    QTabWidget *m_pages = nullptr;
    ChartView *m_chart = nullptr;
    ChartView *m_older = nullptr;
    std::array<TannFaersla, kTennur> m_olderTeeth {};
    TannStaekkun *m_staekkun = nullptr;
    QLineEdit *m_tonnNr = nullptr;
    QLabel *m_actionLabel = nullptr;
    QLabel *m_subLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    QTableWidget *m_dmf = nullptr;
    QListWidget *m_olderList = nullptr;
    QList<QToolButton *> m_groupButtons; // in the order of hnappahopar()
    QList<int> m_groupOf; // their groups
    QList<QToolButton *> m_subButtons; // 12
    QList<QToolButton *> m_loneButtons;
    QMenu *m_menu = nullptr;
    int m_shownGroup = 0; // 0: none
};

} // namespace glimra
