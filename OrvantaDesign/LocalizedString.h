#pragma once
// A text given by its key and looked up for the locale it is shown in.

#include <QLocale>
#include <QString>

#include <functional>
#include <utility>

namespace orvanta::design {

class LocalizedString {
public:
    // Looks `key` up for a locale; returns the key itself when it has no entry.
    using Table = std::function<QString(const QString& key, const QLocale& locale)>;

    // Without a table the key is the text in every locale.
    explicit LocalizedString(QString key, Table table = {}) : key_(std::move(key)), table_(std::move(table)) {}

    // A key of the library's own bundle.
    [[nodiscard]] static LocalizedString inDesignBundle(QString key);

    [[nodiscard]] const QString& key() const { return key_; }
    [[nodiscard]] QString localized(const QLocale& locale) const { return table_ ? table_(key_, locale) : key_; }

private:
    QString key_;
    Table table_;
};

}  // namespace orvanta::design
