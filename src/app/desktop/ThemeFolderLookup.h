#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// The stored value is there but holds no text (a number or binary data).
class ERegistryValueNotText : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Finds the folder of the current Vantelle theme from the default value of the key
// HKEY_CLASSES_ROOT\VLPackFile\DefaultIcon. Where there is no registry, that value is kept
// in a settings file laid out like a registry export:
//
//   [HKEY_CLASSES_ROOT\VLPackFile\DefaultIcon]
//   @=/opt/vantelle/VLPack.exe,0
//
// The last 15 characters of the value are cut and "/CurrentTheme" is appended.
class ThemeFolderLookup
{
public:
    static constexpr int kCutCharacters = 15;

    explicit ThemeFolderLookup(QString settingsPath = DefaultSettingsPath());

    // registry.ini in the Vantelle folder of the user's configuration location.
    static QString DefaultSettingsPath();
    static QString KeySection();
    // The theme folder made from a stored value.
    static QString ThemeDirFromValue(const QString &value);

    // Reads the stored value; the key is created, empty, when it is missing (a failure
    // to create it is ignored). A missing value reads as the empty text.
    // Throws ERegistryValueNotText for a value that is not text.
    QString ReadValue() const;
    // ThemeDirFromValue(ReadValue()).
    QString Lookup() const;

    const QString &SettingsPath() const { return settingsPath_; }

private:
    void CreateKey() const;

    QString settingsPath_;
};
