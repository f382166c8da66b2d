/*
 * Builds a main window with one tab per entry of kPages, a toolbar label for the patient header
 * and a status bar, and answers the PatientsHost calls from these widgets and from its public
 * maps. Pages are found by tab caption or by object name, so "Stofn" and "Page_Stofn" both work.
 * The four patient pages start hidden, opening a patient shows them and closing hides them again.
 * Tab changes go to onPageShown when it is set.
 */
#include "patients/ui/standalonewindow.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace glimra {

namespace {
struct PageName {
    const char *name;
    const char *objectName;
};
// Each entry pairs the caption used by the controller with the object name of the page's
// container.
constexpr PageName kPages[] = { { "Sækja", "Page_Saekja" }, { "Kort", "Page_Kort" }, { "Stofn", "Page_Stofn" },
    { "Status", "Page_Status" }, { "Perio", "Page_Perio" }, { "Nýr", "Page_Nyr" } };
} // namespace

StandalonePatientsWindow::StandalonePatientsWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainform"));
    setWindowTitle(QStringLiteral("Glimra"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setDocumentMode(true);
    for (const PageName &p : kPages) {
        auto *w = new QWidget(m_pages);
        w->setObjectName(QString::fromLatin1(p.objectName));
        m_pages->addTab(w, QString::fromUtf8(p.name));
    }
    setCentralWidget(m_pages);
    auto *tb = addToolBar(QStringLiteral("Sjúklingur"));
    tb->setMovable(false);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("Sjuklnafnlabel"));
    QFont f = m_header->font();
    f.setBold(true);
    // The header is bold and 15% larger than the default font.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    m_header->setFont(f);
    m_header->setContentsMargins(8, 2, 8, 2);
    tb->addWidget(m_header);
    // Calling statusBar() creates the bar now, so the window has one before any text is set.
    statusBar();
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        // currentChanged reports -1 when no tab is left, and that is not passed on.
        if (onPageShown && i >= 0)
            onPageShown(m_pages->tabText(i));
    });
    // Starts in the no-patient state, with only "Sækja" and "Nýr" showing.
    for (const char *name : { "Kort", "Stofn", "Status", "Perio" })
        setPageVisible(QString::fromUtf8(name), false);
    temp = QDir::tempPath();
}

QWidget *StandalonePatientsWindow::page(const QString &name) const
{
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->tabText(i) == name || m_pages->widget(i)->objectName() == name)
            return m_pages->widget(i);
    return nullptr;
}

void StandalonePatientsWindow::showPage(const QString &name)
{
    if (QWidget *w = page(name)) {
        // The tab is made visible first, so a page hidden in the no-patient state can still be
        // shown by name.
        m_pages->setTabVisible(m_pages->indexOf(w), true);
        m_pages->setCurrentWidget(w);
    }
}

QString StandalonePatientsWindow::currentPage() const { return m_pages->tabText(m_pages->currentIndex()); }

void StandalonePatientsWindow::setPageVisible(const QString &name, bool visible)
{
    if (QWidget *w = page(name))
        m_pages->setTabVisible(m_pages->indexOf(w), visible);
}

bool StandalonePatientsWindow::isPageVisible(const QString &name) const
{
    QWidget *w = page(name);
    return w && m_pages->isTabVisible(m_pages->indexOf(w));
}

void StandalonePatientsWindow::setStatusText(const QString &text)
{
    // The text is kept without the two leading spaces, so statusText returns exactly what was set.
    m_status = text;
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(QStringLiteral("  ") + text);
}

QString StandalonePatientsWindow::statusText() const { return m_status; }

// Only counts nesting: balanced on/off calls bring busyDepth back to 0, and the cursor is never
// changed.
void StandalonePatientsWindow::busy(bool on) { busyDepth += on ? 1 : -1; }

void StandalonePatientsWindow::patientOpened(int, const QString &header)
{
    m_header->setText(header);
    for (const char *name : { "Kort", "Stofn", "Status", "Perio" })
        setPageVisible(QString::fromUtf8(name), true);
}

void StandalonePatientsWindow::patientClosed()
{
    m_header->clear();
    for (const char *name : { "Perio", "Kort", "Stofn", "Status" })
        setPageVisible(QString::fromUtf8(name), false);
}

QString StandalonePatientsWindow::setting(SettingKey key) const
{
    // The settings map is keyed by the "Section/Key" path, and a missing entry gives the key's
    // default.
    return settings.value(settingPath(key), settingDefault(key));
}

// Any value but "0" counts as true, the empty string included.
bool StandalonePatientsWindow::flag(SettingKey key) const { return setting(key) != QLatin1String("0"); }

} // namespace glimra
