#pragma once
// The system's print targets: the printers installed on the computer (through Qt's printer
// support, which on Linux asks CUPS), pages drawn on them, the preview window for screen jobs;
// files, ports, raw jobs and PDF as the file targets do them.
#include "printing/printtargets.h"

#include <QPointer>

class QWidget;

namespace glimra {

class TPreviewF;

class SystemPrintTargets final : public FilePrintTargets {
public:
    // The preview window is made when first needed, as a window of parent.
    explicit SystemPrintTargets(QWidget *parent = nullptr) : m_parent(parent) {}
    ~SystemPrintTargets() override;

    QStringList installedPrinters() override;
    QString defaultPrinter() override;
    Result<PageMetrics> printerMetrics(const QString &printer) override;
    Status printDocument(const QString &printer, const PrintedDocument &document) override;
    Status showOnScreen(std::shared_ptr<const PrintedDocument> document) override;

    TPreviewF *preview();

private:
    QPointer<QWidget> m_parent;
    QPointer<TPreviewF> m_preview;
};

} // namespace glimra
