// Settings compared field by field through the registry, so that a key that writes
// the wrong field or one field too many is caught, and the settings a game starts with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "base/settings_registry.h"

namespace quorvel::test {

// The settings with every setting that lasts one game at its value for a new game.
inline Settings AtGameStart(Settings s = kStartSettings) {
    for (const SettingRow& row : kSettingRows)
        if (row.lastsOneGame) s.*row.field = row.gameValue;
    return s;
}

inline void ExpectSettings(const Settings& expected, const std::string& where) {
    for (const SettingRow& row : kSettingRows)
        EXPECT_EQ(settings.*row.field, expected.*row.field) << row.name << " after " << where;
}

} // namespace quorvel::test
