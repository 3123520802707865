// The raft run down the last river and the arrival after it.

resource 'DITL' (9200, "Raft") {
    userItem {0, 0, 304, 494};
};

// The wagon lashed on the raft at the river's head, and the words under it.
resource 'DITL' (9201, "Raft introduction") {
    staticText disabled {234, 40, 296, 454} "You lash the wagon to a raft of logs and push off down the river. Steer with the mouse: keep the raft clear of the rocks.";
    picture disabled {8, 8, 226, 486} 9201;
};

// The raft grounded on the landing, and the words under it.
resource 'DITL' (9202, "Arriving") {
    staticText disabled {242, 40, 290, 454} "^0";
    picture disabled {8, 8, 226, 486} 9202;
};

resource 'PICT' (9201, "Raft introduction") {
    image = svg "Art/Raft/intro.svg" ordered;
};

resource 'PICT' (9202, "Arriving") {
    image = svg "Art/Raft/end.svg" ordered;
};

resource 'STR#' (3026, "Arriving") {
    "The raft grounds on the landing below the falls. The Brenvale lies before you.";
    "The raft grounds on the landing. The train waits there for its last wagons.";
};

// The run's pictures, in the window's coordinates: the map stands at h 416, v 8, the raft at v 210.
resource 'Imag' (9200, "Raft", purgeable) {
    frame svg "Art/Raft/map.svg" ordered;                  // 0 the river's map
    frame svg "Art/Raft/marker.svg";                       // 1 the raft's place on it
    frame svg "Art/Raft/raft.svg" id "left" ordered;       // 2 to 4 the raft steering (masked)
    frame svg "Art/Raft/raft.svg" id "straight" ordered;
    frame svg "Art/Raft/raft.svg" id "right" ordered;
    frame svg "Art/Raft/rocks.svg" id "rock-5" ordered;    // 5 to 10 a rock from near to far (masked)
    frame svg "Art/Raft/rocks.svg" id "rock-6" ordered;
    frame svg "Art/Raft/rocks.svg" id "rock-7" ordered;
    frame svg "Art/Raft/rocks.svg" id "rock-8" ordered;
    frame svg "Art/Raft/rocks.svg" id "rock-9" ordered;
    frame svg "Art/Raft/rocks.svg" id "rock-10" ordered;
};

resource 'Imag' (9201, "River banks", purgeable) {
    frame svg "Art/Raft/bank.svg" id "bank-0" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-1" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-2" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-3" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-4" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-5" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-6" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-7" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-8" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-9" ordered;
    frame svg "Art/Raft/bank.svg" id "bank-10" ordered;
};

// The river's surface over both banks, at h 8, v 36; its ripples come down a frame a step, with the rocks.
resource 'Imag' (9202, "River water", purgeable) {
    frame svg "Art/Raft/water.svg" id "water-0" ordered;
    frame svg "Art/Raft/water.svg" id "water-1" ordered;
    frame svg "Art/Raft/water.svg" id "water-2" ordered;
    frame svg "Art/Raft/water.svg" id "water-3" ordered;
    frame svg "Art/Raft/water.svg" id "water-4" ordered;
    frame svg "Art/Raft/water.svg" id "water-5" ordered;
    frame svg "Art/Raft/water.svg" id "water-6" ordered;
    frame svg "Art/Raft/water.svg" id "water-7" ordered;
    frame svg "Art/Raft/water.svg" id "water-8" ordered;
    frame svg "Art/Raft/water.svg" id "water-9" ordered;
    frame svg "Art/Raft/water.svg" id "water-10" ordered;
};
