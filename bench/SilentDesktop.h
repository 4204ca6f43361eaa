#pragma once
// A desktop for timing the window: every dialog is cancelled, and an error goes to stderr, so
// that a benchmark timing a failure says so.
#include <cstdio>
#include <optional>
#include <string>

#include "app/Desktop.h"

namespace imgrectify::bench {

class TSilentDesktop : public TDesktop {
public:
    std::optional<std::string> OpenPictureName(QWidget*, const QList<TFileType>&, const QString&) override {
        return {};
    }
    std::optional<std::string> SavePictureName(QWidget*, const QList<TFileType>&, const QString&) override {
        return {};
    }
    std::optional<std::string> PdfDocumentName(QWidget*, const QString&) override { return {}; }
    void ShowError(QWidget*, const QString&, const QString& message) override {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    void OpenAddress(const std::string&) override {}
    TSaveAnswer AskSaveChanges(QWidget*, const QString&) override { return TSaveAnswer::Discard; }
};

}  // namespace imgrectify::bench
