#pragma once
// The background window: a disabled, maximised window behind the main window that fills the
// screen with the practice owner's name. Shown only when the option Bakgrunnur is on.
#include <QWidget>

class QLabel;

namespace glimra {

class TbackForm : public QWidget {
    Q_OBJECT
public:
    explicit TbackForm(QWidget *parent = nullptr);
    // Caption "Glimra - " and the owner's name; the name as a label at 30,30 and copies of it over
    // the screen: rows 80 pixels apart, every second row shifted left by half a column.
    void setOwner(const QString &ownerName, const QSize &screen);
    QList<QLabel *> labels() const { return m_labels; }

private:
    QList<QLabel *> m_labels;
};

} // namespace glimra
