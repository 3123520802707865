// The management area: the password that unlocks it, the legends dialog, and the time and network
// settings dialogs. Every command runs in a modal dialog on the game thread; changes are written to the
// configuration file through its update protocol.
#pragma once

#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Lists.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/TextEdit.h"

// The management menu's changing item texts, the area's dialogs, alerts and texts, the hunting-time
// pop-up menu with its texts, and the dialog that tells what the area is for.
constexpr Int kManagementStrings = 1004;
constexpr Int kPasswordDialog = 2041;
constexpr Int kChangeDialog = 2044;
constexpr Int kPasswordStrings = 3003;
constexpr Int kLegendsDialog = 2042;
constexpr Int kRestoreAlert = 2045;
constexpr Int kTimeDialog = 2047;
constexpr Int kNetworkDialog = 2043;
constexpr Int kNetworkAlertID = 2005;
constexpr Int kHuntMenu = 52;
constexpr Int kHuntStrings = 2048;
constexpr Int kManagementAbout = 2040;

// The management area is unlocked.
extern Boolean gManagement;

// MARK: Password

// Runs the password dialog; the right password unlocks the area.
void EnableManagement();
// Locks the area.
void DisableManagement();
// Runs the dialog that changes the password and its hint.
void ChangePassword();
// Makes the off-screen record that keeps the real characters of a masked field.
void InstallPasswordTE(const DialogPtr& dialog, Int item);
bool PasswordFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit);
bool ChangePasswordFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit);

// The stored form of a password: the empty password stays empty; any other is kept as a salted, slow hash
// of its letters folded to capitals, so the file never holds it in the clear. Fits the 10-character field.
Bytes EncodePassword(const Bytes& typed);
// Whether a typed password matches the stored one, case ignored; a stored password written in the clear
// (by an older file) is compared as it stands.
Boolean PasswordMatches(const Bytes& typed, const Bytes& stored);

// MARK: Legends dialog

void LegendsDialog();
void FillLegendList(const ListHandle& list);
bool LegendsFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit);
void DrawListItem(const DialogPtr& dialog, Int item);
void DisposeList(const DialogPtr& dialog);
void DrawLegendCell(Int message, Boolean selected, const Rect& cellRect, Cell cell, const Bytes& data,
                    const ListHandle& list);

// MARK: Time and network settings

void TimeDialog();
void NetworkDialog();
bool TimeFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit);
void DrawTimeDialog(const DialogPtr& dialog);
// Caution alert 2005 with the text; whether its first item was hit.
Boolean NetworkAlert(const Bytes& text);
