// Talking at landmarks: what the people of each place say and their portraits, and the panels with which
// the wagons of a train talk to each other.

// The speaker's portrait with the saying beside it, and the camp across the foot of the panel.
resource 'DITL' (6080, "Talk") {
    userItem {8, 8, 96, 72};
    userItem {106, 0, 199, 262};
    staticText disabled {8, 82, 104, 256} "^0";
};

resource 'DITL' (6070, "Talk choice") {
    button {62, 46, 82, 216} "Send a Message";
    button {94, 46, 114, 216} "Ask to Speak";
    button {126, 46, 146, 216} "Hear the People";
    staticText disabled {18, 10, 52, 252} "What will you do here?";
};

// Return presses OK; the list holds the other wagons.
resource 'DITL' (6090, "Talk to") {
    button {170, 184, 190, 250} "OK";
    button {170, 100, 190, 166} "Cancel";
    userItem {30, 10, 162, 252};
    staticText disabled {6, 10, 26, 252} "^0";
    button {170, 12, 190, 80} "All";
};

resource 'DITL' (6100, "Say") {
    button {150, 184, 170, 250} "Send";
    button {150, 100, 170, 166} "Done";
    staticText disabled {30, 14, 70, 248} "Your message^0^1:";
    editText {84, 16, 102, 246} "";
};

// The pictures of the people met at landmarks: frames 0 to 8 the speakers (6 the soldier of the forts,
// whom no emigrant trade shows), frame 9 the camp below them.
resource 'Imag' (6080, "Talk", purgeable) {
    frame svg "Art/Talk/people.svg" id "frame-0" ordered;
    frame svg "Art/Talk/people.svg" id "frame-1" ordered;
    frame svg "Art/Talk/people.svg" id "frame-2" ordered;
    frame svg "Art/Talk/people.svg" id "frame-3" ordered;
    frame svg "Art/Talk/people.svg" id "frame-4" ordered;
    frame svg "Art/Talk/people.svg" id "frame-5" ordered;
    frame svg "Art/Talk/people.svg" id "frame-6" ordered;
    frame svg "Art/Talk/people.svg" id "frame-7" ordered;
    frame svg "Art/Talk/people.svg" id "frame-8" ordered;
    frame svg "Art/Talk/camp.svg" ordered;
};

// Entry 1 heads the list of wagons to write to; 3, 4, 13 and 21 belong to trading.
resource 'STR#' (3015, "Talk and trade") {
    "Send your message to:";
    "";
    "What would you have? Oxen are counted by the yoke and money in dollars.";
    "Your wagon has no room for so much. Ask for less.";
    ""; ""; ""; ""; ""; ""; ""; "";
    "Name a good and an amount of at least one.";
    ""; ""; ""; ""; ""; ""; "";
    "No wagon can hold so many oxen. A wagon may drive 20 yokes at the most.";
};

// What the people of each place say: three turns, each the speaker's portrait digit and the saying.
// 0 trapper, 1 farm wife, 2 boy, 3 preacher, 4 wheelwright, 5 grandmother, 6 sergeant, 7 girl, 8 trader.

resource 'STR#' (3100, "Talk: the river town") {
    "8";
    "Buy what you need here, friend. Every store west of this town asks more than I do, and the last of them asks two and a half times my price.";
    "1";
    "Each soul eats 3 pounds of food a day on full rations, 2 on lean and 1 on scant. Count your mouths and your days before you load the flour.";
    "0";
    "A team of 4 yokes pulls as fast as any can. More will not hurry you, but a spare yoke is worth having when one falls lame.";
};

resource 'STR#' (3101, "Talk: the first river") {
    "4";
    "A wagon fords this river safe in two feet of water. At two and a half the water comes over the bed and wets the goods; at three it swamps the wagon.";
    "2";
    "Pa says the ferry costs $5.00, and the ferryman won't take you across unless the water is deep enough to want him.";
    "5";
    "Rain on the road fills every river ahead of you. After a wet week, look for the crossing to run high.";
};

resource 'STR#' (3102, "Talk: the second river") {
    "7";
    "This creek is only shallow, but the bottom is soft. Folks who ford it mostly get a wetting and a fright and lose nothing.";
    "0";
    "No ferry works this water. Ford it if it is low, or caulk your wagon box and float it over if it stands more than a foot deep.";
    "3";
    "The fort ahead sells flour and spare parts, dearer than the town. Buy your wheels and axles there before the long prairie.";
};

resource 'STR#' (3103, "Talk: the first fort") {
    "6";
    "Welcome to the fort. Our store asks a quarter more than the town did, and it only grows dearer the farther west you go.";
    "1";
    "Keep your people warm. In the cold a family needs 3 sets of clothing apiece, and 5 when it turns bitter.";
    "4";
    "A broken wheel, axle or tongue stops the wagon until a spare goes on. Carry 1 of each; the wagon holds 3.";
};

resource 'STR#' (3104, "Talk: the open prairie") {
    "0";
    "Game is thick on this prairie. You cannot hunt while you stand at a landmark, so do it on the road between.";
    "2";
    "Alone I can only carry 100 pounds of meat back to the wagon. With a second pair of hands we bring 200.";
    "5";
    "A hard pace wears down man and beast alike. Go steady and rest a day or two when the sickness comes.";
};

resource 'STR#' (3105, "Talk: the second fort") {
    "6";
    "This fort charges half again what the town did. Buy what you lack; a wagon holds no more than 2,000 pounds of food.";
    "8";
    "Trade with the emigrants on the road. They will ask fair for what you want, though an emigrant never takes a party's last yoke.";
    "3";
    "From this fort on the going is slow. A wagon makes fewer miles a day than it did on the open prairie.";
};

resource 'STR#' (3106, "Talk: the bluffs") {
    "7";
    "Mama keeps us on lean rations here. Scant rations save food, but they make us poorly if we keep to them too long.";
    "4";
    "Sick folk slow a train. Each one abed costs you miles, and the well ones must pull the harder.";
    "0";
    "Past the next landmark the trail divides. The shorter road is near a hundred miles shorter, but it passes no fort.";
};

resource 'STR#' (3107, "Talk: before the first fork") {
    "3";
    "At the fork the long road goes by way of a fort with a store. The short road cuts across and saves you many days.";
    "1";
    "If your flour is low, take the road by the fort. If you are well supplied, the short way spares the oxen.";
    "8";
    "Beyond the fork runs the Greenhorn, deep and broad in every season. The ferry is the safe way over, and it costs $5.00.";
};

resource 'STR#' (3108, "Talk: the fort on the long road") {
    "6";
    "Prices here are three quarters again what the town asked. We are far from the river boats, and every pound comes by wagon.";
    "5";
    "The river ahead is the deepest on the trail. Do not ford it unless you like to swim, and never let the children try.";
    "2";
    "I traded 2 sets of clothing for 100 pounds of flour. The emigrants value clothing high.";
};

resource 'STR#' (3109, "Talk: the deep river") {
    "4";
    "This river never runs low. A wagon that tries the ford is swamped, and the river keeps the oxen and the people too.";
    "0";
    "Floating a caulked wagon here is a gamble. The current is strong, and after rain the river takes something more often than not.";
    "7";
    "We paid the ferryman and crossed dry. $5.00 is cheap beside a drowned wagon.";
};

resource 'STR#' (3110, "Talk: beyond the deep river") {
    "1";
    "The nights turn cold as the year wears on. Carry clothing enough, for cold weather makes your people ill faster than poor food.";
    "3";
    "A wagon with full rations and a steady pace reaches the mountains in better health than one that hurried.";
    "8";
    "The next fort asks double the town's price, and the two after it ask more again.";
};

resource 'STR#' (3111, "Talk: the fort past the deep river") {
    "6";
    "Snow on the trail slows a wagon to a crawl, wherever it lies. Deep snow stops it altogether until it melts.";
    "2";
    "The soldiers say the next river is wide and swift. There is no ferry, but a guide will take you over for 3 sets of clothing.";
    "5";
    "Count your bullets. A party without a single one cannot go hunting at all.";
};

resource 'STR#' (3112, "Talk: the wide river") {
    "0";
    "A guide knows this river and floats your wagon over where the water runs quietest. He asks 3 sets of clothing and is worth every thread.";
    "4";
    "Do not ford this water. It never runs less than six feet deep, and a ford swamps the wagon every time.";
    "1";
    "If you caulk and float, pick a day after dry weather. Rain makes the current strong and the crossing dangerous.";
};

resource 'STR#' (3113, "Talk: the mountain fort") {
    "6";
    "You have been in the mountains since the Coldwater, the hardest country of the journey, and this store asks more than double.";
    "3";
    "Broken axles are common on the mountain road. Buy a spare if you have none; the last fort asks even more.";
    "7";
    "Papa says to rest at the forts when we are poorly. Resting a day lets everyone mend a little.";
};

resource 'STR#' (3114, "Talk: the high pass") {
    "8";
    "The trail divides again at this pass. The short road saves fifty miles but passes no fort, and there is no store after the last one.";
    "0";
    "Hunt on the way if food runs low. But mind the weather: in hard rain, deep snow or a thunderstorm nobody can hunt.";
    "5";
    "Autumn nights are cold, high or low. Each person needs 3 sets of clothing at the least, and 5 are better when the snow comes.";
};

resource 'STR#' (3115, "Talk: the last fort") {
    "6";
    "This is the last store on the trail, and it asks two and a half times the town's price. Buy what will see you through.";
    "4";
    "At the river ahead you choose: pay $5.00 for the road along the bank, or raft the rapids down to the valley.";
    "1";
    "The raft is quick but the rapids are full of rocks. A rock that strikes the raft can spill your goods and your people.";
};

resource 'STR#' (3116, "Talk: the last river") {
    "2";
    "Rafting down, you steer for the open water between the rocks. Every rock you miss is a pound of flour kept.";
    "3";
    "The toll road costs $5.00 and asks only patience. Keep the money aside if you do not trust the river.";
    "0";
    "The valley is not far now. What you bring into it, people, oxen and goods, is what your journey is worth.";
};

resource 'STR#' (3117, "Talk: the Brenvale") {
    "1";
    "Welcome to the Brenvale. Every soul you brought through in good health counts the most of anything.";
    "8";
    "The land office rates each wagon by its people, its oxen and the goods that came through, and by the trade its own family followed.";
    "5";
    "Rest now, and plant in the spring. The hard road is behind you.";
};
