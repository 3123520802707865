// The guide: the book with its page-turn corner and its tab, the list of topics, and the sixty-one pages.

// The book: its picture, the corner, the page's frame, title, text (a box of 230 by 160 from the item's
// corner), the tab and the page number.
resource 'DITL' (6020, "Guide") {
    userItem {0, 0, 199, 262};
    control {177, 240, 199, 262} 6020;
    userItem {2, 5, 199, 241};
    userItem {4, 12, 22, 236};
    userItem {22, 10, 182, 240};
    control {44, 246, 124, 262} 6021;
    userItem {182, 12, 196, 120};
};

// The page corner: the half below its diagonal turns forward, the half above it back. Both controls stay
// hidden until the book has its pages in place.
resource 'CNTL' (6020, "Guide page corner") {
    bounds = {177, 240, 199, 262};
    value = 0;
    visible = false;
    max = 0;
    min = 0;
    procID = 128;
    refCon = 0;
    title = "";
};

resource 'CNTL' (6021, "Guide tab") {
    bounds = {44, 246, 124, 262};
    value = 0;
    visible = false;
    max = 0;
    min = 0;
    procID = 224;
    refCon = 0;
    title = "";
};

// The topics: item 1 opens the chosen page, item 2 (Return) goes back to the page shown before.
resource 'DITL' (6170, "Guide topics") {
    button {170, 24, 190, 124} "Read It";
    button {170, 140, 190, 240} "Back";
    userItem {26, 10, 164, 252};
    staticText disabled {4, 10, 22, 252} "Topics of the guide";
};

// The book lying open, its spine at the left and the edges of its leaves at the right.
resource 'Imag' (6010, "Guide book", purgeable) {
    frame svg "Art/Guide/book.svg" ordered;
};

// The topics of the guide, one per page.
resource 'STR#' (3150, "Guide topics") {
    "About This Guide";
    "Outfitting the Wagon";
    "Oxen";
    "Clothing";
    "Bullets";
    "Spare Parts";
    "The Little Sable River";
    "Food and Flour";
    "Money";
    "Rations";
    "Pace";
    "Health";
    "Hesper Meadows";
    "Sickness";
    "Cold and Heat";
    "Rest";
    "Cutbank Mission";
    "Weather";
    "Rain";
    "Snow";
    "Stores and Prices";
    "Trading";
    "Fort Ironwood";
    "Fort Ashby";
    "Fort Merriam";
    "Fort Calloway";
    "Fort Brannock";
    "Fort Halloran";
    "The Forks of the Trail";
    "Saddleback Pass";
    "Rivers";
    "The Greenhorn River";
    "Harrow Landing";
    "Lantern Bluffs";
    "Fording";
    "Floating a Wagon";
    "The Tallow River";
    "Ferries";
    "Hiring a Guide";
    "River Depth";
    "Hunting";
    "Game Animals";
    "Carrying Meat";
    "Broken Wagons";
    "Lame Oxen";
    "Accidents";
    "Snakes and Bones";
    "Thieves";
    "Losing the Trail";
    "Talking to People";
    "The Trail Log";
    "The Coldwater River";
    "Dry Willow Springs";
    "Owl Rock";
    "Rafting";
    "The Toll Road";
    "Scoring";
    "Trades";
    "Legends";
    "Saving a Journey";
    "The Brenvale";
};

// The pages, three to a resource; each reads in full in the book's text box of 230 by 160 at 12 points.
resource 'WST#' (3151, "Guide pages 1-3") {
    "This little book is written for the emigrant bound for the Brenvale. Turn the corner of the page to read on or go back, or press the tab for the list of every topic. The book opens at the page for the place your wagon has reached.";
    "Before you leave the river town, buy oxen, food, clothing, bullets and spare parts. The town's store is the cheapest on the trail. A wagon may carry 20 yokes of oxen, 50 sets of clothing, 99 boxes of bullets, 3 of each spare part and 2,000 pounds of food.";
    "Oxen are sold by the yoke, two animals to a yoke. A team of 4 yokes pulls as fast as oxen can; more will not hurry you, but they are a store against a lame or stolen animal. A wagon without an ox cannot move at all.";
};

resource 'WST#' (3152, "Guide pages 4-6") {
    "Clothing keeps your people well in cold weather. In mild weather none is needed, in cool weather about 1 set a head, in cold 3 sets and in bitter cold 5. A family short of clothing sickens day by day until it is warm again.";
    "Bullets come 20 to the box. They are for hunting: a party without a single bullet cannot hunt at all. Every shot fired costs 1 bullet, hit or miss, so aim with care.";
    "A wagon breaks a wheel, an axle or a tongue now and then. With a spare the men put it on and the wagon goes on; without one it stands until a spare is found. Carry 1 of each, and 2 if you can; 3 is the most a wagon holds.";
};

resource 'WST#' (3153, "Guide pages 7-9") {
    "This second river is seldom deep, and no ferry works it. Fording in low water is a wetting and a fright more often than a loss. If it stands high, caulk the wagon box and float across. Beyond it lies Fort Calloway.";
    "Each person eats 3 pounds of food a day on full rations, 2 on lean rations and 1 on scant. A wagon may carry 2,000 pounds at the most. When the food is gone, health falls fast; hunt, trade, or buy at the next fort.";
    "Money buys goods at the forts, pays the ferryman $5.00 and the toll road $5.00 more. Whatever money you bring into the Brenvale also counts toward your journey's worth, a little for every $5.00.";
};

resource 'WST#' (3154, "Guide pages 10-12") {
    "Full rations keep a party strongest. Lean rations save 1 pound a head each day and scant rations 2, but both wear down health the longer you keep to them. Set the rations from the button on the left of the trail screen.";
    "The pace sets how hard you drive. An easy pace covers the fewest miles but spares your people; a hard pace gains miles and costs health every day. A steady pace is the emigrant's usual choice.";
    "The health of your party falls with a hard pace, short rations, cold without clothing, great heat, rain and snow, and sickness in the wagon. It mends with rest, full rations and warmth. The worse it is, the more often someone falls ill.";
};

resource 'WST#' (3155, "Guide pages 13-15") {
    "From here the prairie rolls on for many days. Game is plentiful between the landmarks, so hunt if your food runs short. The going is easy as far as Fort Brannock; past that fort the wagons make fewer miles a day.";
    "Fever and other complaints strike when health is poor. A person falls ill for nine days or more, and while ill slows the whole wagon. One who is already ill and falls worse may die, unless a doctor in the party brings him through.";
    "The cold comes with the season, high or low: the later in the year, the colder the nights, and snow falls in the winter months. Bitter cold and great heat both wear on your people. In warm weather snakes are about, so watch where the children play.";
};

resource 'WST#' (3156, "Guide pages 16-18") {
    "A party may stop and rest a few days at a time, anywhere on the trail. While resting nobody is driven, so health mends. At a landmark resting is the one way to pass the days; the date does not move while you only stand there.";
    "Here the trail meets the last river. You may pay $5.00 to take the toll road along its bank, or build a raft and run the rapids down to the Brenvale. The raft is quick, but the rocks take goods and people from the careless.";
    "The weather changes every day or two. Clear and cloudy days are good travelling; rain and snow sap health, and snow lying on the trail slows the wagons. In hard rain, deep snow or a thunderstorm no one can hunt, and a blizzard may hold the train a day.";
};

resource 'WST#' (3157, "Guide pages 19-21") {
    "Rain gathers on the land and runs into the rivers. After a wet spell every river ahead stands deeper and its current runs faster, and a crossing grows the more dangerous. Dry weather lets the water fall again.";
    "Snow lies on the trail and slows the wagons; in deep snow they hardly move and the train may be held for days. Warm weather and rain melt it away. Start early in the year and you may reach the Brenvale before it falls.";
    "There are stores at the river town and at six forts along the trail. Each fort asks more than the one before: a quarter more than the town at the first, then half again, then more, until the last fort asks two and a half times the town's price.";
};

resource 'WST#' (3158, "Guide pages 22-24") {
    "A wagon travelling alone may trade with the emigrants on the road. Name the good you want and how much; an emigrant may ask some of your other goods in return, or have nothing to spare. No emigrant will take your last yoke of oxen.";
    "The mountains began at the Coldwater, the hardest country of the whole journey. Rough trail, storms and broken parts are common from there to the end. The store asks more than twice the town's price; buy what you need anyway.";
    "Travellers who kept to the long road at Owl Rock reach Fort Ashby. It asks three quarters again the town's price. Ahead lies the deepest river of the trail: do not go on without money for the ferry.";
};

resource 'WST#' (3159, "Guide pages 25-27") {
    "This fort stands beyond the Greenhorn and asks double the town's price. If the year is late, see that every person has clothing enough. The Coldwater ahead has no ferry, but guides may be hired there.";
    "Fort Calloway, the first fort of the trail, asks a quarter more than the town did. It is a good place to buy spare parts and food for the long prairie ahead, and to let a sick party rest before going on.";
    "Fort Brannock asks half again the town's price. Past it the trail climbs to the bluffs, and the going is slower from here on. Buy what you lack, and take stock of your oxen and your food.";
};

resource 'WST#' (3160, "Guide pages 28-30") {
    "This is the last store on the trail, and it asks two and a half times the town's price. There is nowhere to buy after it. Set aside $5.00 if you mean to take the toll road at the last river.";
    "Twice the trail divides. At Owl Rock the long road passes Fort Ashby and the short road is near a hundred miles shorter. At Saddleback Pass the short road is fifty miles shorter and passes no fort. Take the short way only when well supplied.";
    "Here the trail divides for the second time. The long road goes by Fort Halloran, the short one is fifty miles shorter but passes no store. If the year is late, snow and cold are close; keep your people clothed and fed.";
};

resource 'WST#' (3161, "Guide pages 31-33") {
    "Four rivers must be crossed on the way. At each you may ford, caulk the wagon and float it, take the ferry where there is one, or at the Coldwater hire a guide. The landmark shows the river's width and depth; read them before you choose.";
    "This is the deepest river of the trail, never less than twenty feet, and its current is strong. Never ford it: the river swamps the wagon and takes the oxen and the people. The ferry is the safe way over, worth its $5.00.";
    "Here every journey begins. Buy your outfit at the town's store, the cheapest on the trail, then set your pace and rations. The first river lies a short way west.";
};

resource 'WST#' (3162, "Guide pages 34-36") {
    "The easy prairie ended at Fort Brannock; since then the wagons make fewer miles a day. Past the next landmark the trail divides; decide before you reach the fork whether you need the fort on the long road.";
    "To ford is to drive straight through. In two feet of water or less it is safe at most rivers; at three feet or more the river swamps the wagon and carries off goods, oxen and perhaps people. The Greenhorn and the Coldwater are never that low: do not ford them.";
    "A caulked wagon box floats like a boat. It needs more than a foot of water. In low water it is safe; in high water the stronger the current, the likelier the river tips the wagon. After rain the current is strongest.";
};

resource 'WST#' (3163, "Guide pages 37-39") {
    "The Tallow, the first river of the trail, is wide but usually shallow. In two feet of water or less a ford is safe. If it stands higher, the ferry takes you over for $5.00.";
    "A ferry carries the wagon over for $5.00. The ferryman works only when the water is at least two and a half feet deep. There are ferries at the Tallow and the Greenhorn, none at the Little Sable or the Coldwater.";
    "At the Coldwater guides know the river and will take a wagon over for 3 sets of clothing. It is never low enough to ford, so the guide floats you over where the water runs quietest, far safer than floating alone.";
};

resource 'WST#' (3164, "Guide pages 40-42") {
    "Depth is shown in feet. At a foot or less a wagon can only ford; above a foot you may float it; at two and a half feet the ferryman will work; at three feet a ford swamps the wagon. Rain on the way makes every river deeper.";
    "A party travelling alone may stop to hunt between landmarks, never at a landmark itself and not in severe weather. Each hunt lasts a short while; shoot the animals that cross your sights. The hunt costs a day.";
    "The plains and the hills hold animals large and small. The biggest give from 250 to over 500 pounds of meat, the smallest 1 pound or 2. The country and the season decide which animals you meet.";
};

resource 'WST#' (3165, "Guide pages 43-45") {
    "However much you shoot, one hunter can carry only 100 pounds back to the wagon, and two or more can carry 200. The wagon will hold no more than 2,000 pounds of food in all.";
    "A wheel, an axle or a tongue may break on the trail. A carpenter or a smith in the party may mend it at once; otherwise a spare goes on. Without a spare the wagon cannot continue until one is found or traded for.";
    "Now and then an ox falls lame or sick and dies. A party led by a farmer may save it. Carry an extra yoke when you can, and never let the team fall below 1 yoke.";
};

resource 'WST#' (3166, "Guide pages 46-48") {
    "A wagon may overturn on a bad stretch and spill its load; some goods are lost. Thieves may come in the night and take oxen, clothing, bullets, food or money. Now and then an abandoned wagon yields clothing, bullets or spare parts.";
    "In warm weather a snake may bite one of the party; a broken arm or leg keeps a person abed for a month. An injured person who then falls sick may die, unless a doctor is with the train.";
    "Thieves go for what they find: oxen, clothing, bullets or food, and money when there are no goods to take. They rarely take everything. Keep a little of every good rather than a great deal of one.";
};

resource 'WST#' (3167, "Guide pages 49-51") {
    "Now and then the trail is lost in the grass or a person wanders from camp, and the train is held some days until all is found. Rough country costs health as well as time, and so does brackish or foul water.";
    "At every landmark there are people to talk to: settlers, soldiers, traders and other emigrants. Press the talk button to hear them one after another. What they say is often worth more than what they sell.";
    "The log below the trail view records the news of every day: the places reached, storms, sickness, breakdowns, purchases and losses. Scroll it back to see what has passed. The File menu can export it as a text file.";
};

resource 'WST#' (3168, "Guide pages 52-54") {
    "The widest river of the trail runs here, never less than six feet deep. No ferry works it, and a ford swamps the wagon. A guide will take you over for 3 sets of clothing, or you may float across, best after dry weather. The mountains begin beyond it.";
    "Past the Greenhorn the trail climbs slowly toward the mountains, and the forts grow dearer. Fort Merriam is not far ahead.";
    "Past this landmark the trail divides. The long road passes Fort Ashby and its store; the short road is near a hundred miles shorter but passes no fort. Both meet again at the Greenhorn.";
};

resource 'WST#' (3169, "Guide pages 55-57") {
    "On the raft, steer with the mouse between the rocks as the river carries you down. A rock that strikes the raft spills goods and may drown a person. The run is quick, and at its end lies the Brenvale.";
    "The toll road along the last river costs $5.00. It takes longer than the raft, but no rock lies on it. Keep $5.00 aside from the last fort on, or the raft is your only way.";
    "At the Brenvale your journey is scored. Each person who arrives counts most, and more the better their health. The wagon, the oxen, the spare parts, the clothing, the bullets, the food and the money all add something.";
};

resource 'WST#' (3170, "Guide pages 58-60") {
    "Your trade matters on the trail and at the end of it. A carpenter or a smith mends wagons, a doctor heals the sick and a farmer knows oxen. At the end the score is multiplied by a number the trade sets, from one to three and a half.";
    "The best journeys are written in the table of legends, which the game keeps from one journey to the next. A good score lets you enter your name there, for every later emigrant to read.";
    "A journey may be saved while the train is stopped and opened again later from the File menu. Stop the wagon first, then save; the journey goes on from the same day when it is opened again.";
};

resource 'WST#' (3171, "Guide pages 61-61") {
    "You have reached the Brenvale, the end of the trail. Your people, your wagon and what you brought through are counted now. May the valley be good to you.";
};
