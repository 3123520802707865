// The commands a wagon sends to the train leader (packet type 2), by code; CommandFilter acts on them.
// Byte 0 of a record is the code, byte 1 the sending wagon's slot, byte 2 an argument and bytes 4 to 7 a
// value, unless the command says otherwise.
#pragma once

#include "MacToolbox/MacTypes.h"

constexpr Int kCommandRations = 0;         // argument: the rations
constexpr Int kCommandTradeOffer = 1;      // posts an offer: argument the item wanted, value the amount
constexpr Int kCommandPace = 2;            // argument: the pace
constexpr Int kCommandRest = 3;            // argument: the days to rest
constexpr Int kCommandStop = 4;            // the train stops
constexpr Int kCommandContinue = 5;        // argument: the route bits
constexpr Int kCommandHunted = 6;          // argument: pounds brought back, value: bullets used
constexpr Int kCommandInStore = 7;
constexpr Int kCommandLeftStore = 8;
constexpr Int kCommandCrossed = 10;        // the river is crossed; the losses follow
constexpr Int kCommandRaftStarted = 11;    // a loss record, sent as the raft sets off
constexpr Int kCommandTalkRequest = 12;    // asks for the right to talk; value: the sender's node
constexpr Int kCommandTalking = 13;
constexpr Int kCommandTalkEnded = 14;
constexpr Int kCommandMethodChosen = 15;   // the way across the river is chosen
constexpr Int kCommandHunting = 16;
constexpr Int kCommandSetFlag10 = 17;      // sets and clears the wagon's flags2 bit 0x10
constexpr Int kCommandClearFlag10 = 18;
constexpr Int kCommandEveryonePays = 19;   // every wagon pays 500 cents
constexpr Int kCommandGoods = 20;          // 20 bytes: seven signed 16-bit supply deltas, a 32-bit money delta
constexpr Int kCommandTrade = 40;          // 14 bytes: a trade between the wagons of slots 1 and 2
constexpr Int kCommandCrossingLosses = 60; // a loss record: what the crossing cost
constexpr Int kCommandRaftLosses = 61;     // a loss record: what the raft run cost
