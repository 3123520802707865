// The travel scene: the sky and far country, a cloud band and the trail strip that repeat as they scroll,
// the oxen's four steps, and the landmark ahead as a silhouette (frame 7 + its picture number).

resource 'DITL' (5100, "Travel scene") {
    userItem {0, 0, 77, 262};
};

resource 'Imag' (5100, "Travel scene", purgeable) {
    frame png "Art/Travel/png/scene-backdrop.png";
    frame png "Art/Travel/png/scene-cloud.png";        // repeats every 120 pixels
    frame png "Art/Travel/png/scene-strip.png";        // repeats every 48 pixels
    frame png "Art/Travel/png/scene-oxen-0.png";
    frame png "Art/Travel/png/scene-oxen-1.png";
    frame png "Art/Travel/png/scene-oxen-2.png";
    frame png "Art/Travel/png/scene-oxen-3.png";
    empty;
    frame png "Art/Travel/png/scene-silhouette-01.png";
    frame png "Art/Travel/png/scene-silhouette-02.png";
    frame png "Art/Travel/png/scene-silhouette-03.png";
    frame png "Art/Travel/png/scene-silhouette-04.png";
    frame png "Art/Travel/png/scene-silhouette-05.png";
    frame png "Art/Travel/png/scene-silhouette-06.png";
    frame png "Art/Travel/png/scene-silhouette-07.png";
    frame png "Art/Travel/png/scene-silhouette-08.png";
    frame png "Art/Travel/png/scene-silhouette-09.png";
    frame png "Art/Travel/png/scene-silhouette-10.png";
    frame png "Art/Travel/png/scene-silhouette-11.png";
    frame png "Art/Travel/png/scene-silhouette-12.png";
    frame png "Art/Travel/png/scene-silhouette-13.png";
    frame png "Art/Travel/png/scene-silhouette-14.png";
};
