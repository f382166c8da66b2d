#pragma once
// The single-message window "Senda SMS-skeyti" (TSendSMSForm): a number, a text (or a template of
// SMS_textar.ini filled with the open patient's data), sent through the SMS gateway and recorded
// in SMS_send.db.
#include "messaging/singlesms.h"
#include "messaging/templatevars.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace glimra {

class Settings;
class TDataForm;

class TSendSMSForm : public QDialog {
    Q_OBJECT
public:
    TSendSMSForm(TDataForm &data, Settings &settings, QWidget *parent = nullptr);

    // The open patient (number 0 none) whose data fills the templates and the report row.
    int patient = 0;
    QString patientName;
    QString patientGsm;
    TemplateSources sources;

    void opna(const QString &phone, int templateChoice = 0);
    // "&Senda SMS": the checks, the request, the report row; true when the gateway took it.
    bool send();
    void chooseTemplate(int index);
    QLineEdit *phoneBox() const { return m_phone; }
    QPlainTextEdit *messageBox() const { return m_message; }
    QString statusText() const;

    // The text of the last message sent in this run ("Sama og síðast").
    static QString &LastText();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString templatesPath() const;
    TDataForm &m_data;
    Settings &m_settings;
    QList<SmsTemplate> m_templates;
    QLineEdit *m_phone = nullptr;
    QComboBox *m_choice = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_status = nullptr;
    bool m_changed = false;
};

} // namespace glimra
