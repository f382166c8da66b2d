#include "messaging/ui/tsendsmsform.h"

#include "datastore/table.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "messaging/smsgateway.h"
#include "settings/settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace glimra {

QString &TSendSMSForm::LastText()
{
    static QString text;
    return text;
}

TSendSMSForm::TSendSMSForm(TDataForm &data, Settings &settings, QWidget *parent)
    : QDialog(parent), m_data(data), m_settings(settings)
{
    setObjectName(QStringLiteral("TSendSMSForm"));
    setWindowTitle(QStringLiteral("Senda SMS-skeyti"));
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("Fphone"));
    m_phone->setMaxLength(20);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("Ftemplates"));
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("Fmessage"));
    m_message->setTabChangesFocus(true); // Tab moves on; a message holds no tabs
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    auto *sendB = new QPushButton(QStringLiteral("&Senda SMS"), this);
    sendB->setObjectName(QStringLiteral("B_senda"));
    auto *edit = new QPushButton(QStringLiteral("&Breyta"), this);
    edit->setObjectName(QStringLiteral("B_breyta"));
    auto *close = new QPushButton(QStringLiteral("&Loka"), this);
    close->setObjectName(QStringLiteral("B_loka"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("GSM-símanúmer:"), m_phone);
    auto *templ = new QHBoxLayout;
    templ->addWidget(m_choice, 1);
    templ->addWidget(edit);
    form->addRow(QStringLiteral("Sniðmát:"), templ);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sendB);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    resize(480, 320);

    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        m_changed = true;
        m_status->setText(QStringLiteral("Texti alls %1 stafir").arg(m_message->toPlainText().size()));
    });
    connect(m_choice, &QComboBox::activated, this, &TSendSMSForm::chooseTemplate);
    connect(sendB, &QPushButton::clicked, this, [this] { send(); });
    connect(edit, &QPushButton::clicked, this, [this] {
        if (!launcher().open(QUrl::fromLocalFile(templatesPath())))
            Show_error(QStringLiteral("Ekki tókst að opna skrána ") + templatesPath());
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QString TSendSMSForm::templatesPath() const
{
    QString folder = m_settings.text(SettingKey::Path_Rammasafn);
    folder.replace(u'\\', u'/');
    if (QDir::isRelativePath(folder))
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(folder);
    return QDir(folder).filePath(QStringLiteral("SMS_textar.ini"));
}

void TSendSMSForm::opna(const QString &phone, int templateChoice)
{
    m_phone->setText(phone);
    m_templates = readSmsTemplates(templatesPath());
    m_choice->clear();
    m_choice->addItem(QStringLiteral("Sama og síðast"));
    for (const SmsTemplate &t : m_templates)
        m_choice->addItem(t.name);
    m_choice->setCurrentIndex(qBound(0, templateChoice, m_choice->count() - 1));
    chooseTemplate(m_choice->currentIndex());
    m_changed = false;
    (phone.trimmed().isEmpty() ? static_cast<QWidget *>(m_phone) : m_message)->setFocus();
    show();
    raise();
    activateWindow();
}

void TSendSMSForm::chooseTemplate(int index)
{
    if (index <= 0)
        m_message->setPlainText(LastText());
    else if (index - 1 < m_templates.size())
        m_message->setPlainText(Replace_variables(m_templates[index - 1].text, sources.kennitala, sources));
}

QString TSendSMSForm::statusText() const { return m_status->text(); }

bool TSendSMSForm::send()
{
    const SmsNumberCheck number = checkSmsNumber(m_phone->text());
    if (!number.error.isEmpty()) {
        Show_error(number.error);
        m_phone->setFocus();
        return false;
    }
    if (number.askNotMobile
        && !Ask_yes_no(QStringLiteral("Símanúmerið er að líkindum ekki GSM-númer.\r\n\r\nViltu samt senda skeytið?"),
            MsgKind::Choice))
        return false;
    const SmsGatewayConfig config = SmsGatewayConfig::fromSettings(m_settings);
    const QString text = m_message->toPlainText();
    const SmsTextCheck check = checkSmsText(text, config.textLimit, !config.service.isEmpty());
    if (!check.error.isEmpty()) {
        Show_error(check.error);
        m_message->setFocus();
        return false;
    }
    if (check.askParts
        && !Ask_yes_no(
            QStringLiteral("Textinn er lengri en 160 stafir!  Viltu senda skeytið í nokkrum hlutum?"), MsgKind::Choice))
        return false;
    m_status->setText(QStringLiteral("Sendi nú SMS á ") + number.number);
    QString sent;
    const SmsAnswer answer = SendSMS_message(config, number.number, text, &sent);
    if (answer.kind != SmsAnswer::NotSent || !config.url.isEmpty()) {
        const bool same = patient > 0 && smsSameNumber(number.number, patientGsm);
        const SmsReportRow row { appClock().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), same ? patient : 0,
            same ? patientName : QString(), number.number, Show_control_chars(sent), smsResultText(answer),
            config.service };
        const Status added = SMS_report_add(m_data, row);
        if (!added)
            Show_error(smsReportWriteError(added.error()));
    }
    if (answer.accepted()) {
        m_changed = false;
        LastText() = text;
        const QString done = QStringLiteral("SMS-skeyti hefur verið sent til ") + number.number;
        m_status->setText(done);
        Show_info(done);
        return true;
    }
    m_status->setText(QStringLiteral("Ekki tókst að senda SMS-skeytið"));
    Show_error(QStringLiteral("Ekki tókst að senda SMS-skeyti til ") + number.number + QStringLiteral("\r\n\r\nVilla: ")
        + answer.error);
    return false;
}

void TSendSMSForm::closeEvent(QCloseEvent *event)
{
    if (m_changed && !m_message->toPlainText().isEmpty()
        && !Ask_yes_no(QStringLiteral("Viltu hætta við þetta skeyti?"), MsgKind::Choice)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace glimra
