/*
 * Asks for a date range and shows the totals that Registry_query_report counts from the event log
 * and hosts supplied by the callbacks. The two date boxes are kept in the component store's
 * section: they are restored in the constructor and saved only after a successful count, so a
 * rejected range is never remembered. The OK button accepts the dialog only when Skoda succeeds;
 * otherwise the dialog stays open with focus on the box at fault.
 */
#include "patients/ui/tthjodstatoptions.h"

#include "foundation/seams.h"
#include "patients/lookupstats.h"
#include "settings/componentstore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
const QString kSection = QStringLiteral("Thjodstat_options");
// The entries pair the boxes' object names with their text property, so they must match the object
// names set in the constructor.
const QStringList kStored = { QStringLiteral("Ffdat.text"), QStringLiteral("Ftdat.text") };
} // namespace

TThjodstat_options::TThjodstat_options(ComponentStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TThjodstat_options"));
    setWindowTitle(QStringLiteral("Skoða samtölur þjóðskrárflettinga"));
    // These dates are only the first-run values; the restore at the end of the constructor
    // overwrites them when a saved state exists.
    m_from = new QLineEdit(QStringLiteral("01.01.2014"), this);
    m_from->setObjectName(QStringLiteral("Ffdat"));
    m_to = new QLineEdit(QStringLiteral("31.12.2014"), this);
    m_to->setObjectName(QStringLiteral("Ftdat"));
    for (QLineEdit *e : { m_from, m_to })
        e->setMaxLength(10);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dagsetning &frá:"), m_from);
    form->addRow(QStringLiteral("Dagsetning &til:"), m_to);
    auto *ok = new QPushButton(QStringLiteral("&Skoða"), this);
    ok->setObjectName(QStringLiteral("B_skoda"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Hætta við"), this);
    cancel->setObjectName(QStringLiteral("B_haetta"));
    // With auto-default off, Enter in a box always goes to the default button and never cancels.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Skoda())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    // Restoring runs last, after both boxes exist and carry their object names.
    if (m_store)
        m_store->restore(this, kSection, kStored);
}

int TThjodstat_options::opna()
{
    m_from->setFocus();
    m_from->selectAll();
    return exec();
}

bool TThjodstat_options::Skoda()
{
    // Unset callbacks give an empty log path and no hosts.
    const RegistryQueryReport r = Registry_query_report(
        m_from->text(), m_to->text(), logFile ? logFile() : QString(), hosts ? hosts() : QStringList());
    if (!r.ok) {
        Show_error(r.text);
        // r.focus names the box at fault; any value other than Ftdat puts the focus on the from
        // box.
        if (r.focus == QLatin1String("Ftdat"))
            m_to->setFocus();
        else
            m_from->setFocus();
        return false;
    }
    // Saved only here, after a successful count.
    if (m_store)
        m_store->save(this, kSection, kStored);
    Show_info(r.text);
    return true;
}

} // namespace glimra
