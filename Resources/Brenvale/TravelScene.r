// The travel scene: the sky and far country, a cloud band and the trail strip that repeat as they scroll,
// the oxen's four steps, and the landmark ahead as a silhouette (frame 7 + its picture number).

resource 'DITL' (5100, "Travel scene") {
    userItem {0, 0, 77, 262};
};

resource 'Imag' (5100, "Travel scene", purgeable) {
    frame svg "Art/Travel/scene/backdrop.svg" ordered;
    frame svg "Art/Travel/scene/cloud.svg" threshold;        // repeats every 262 pixels
    frame svg "Art/Travel/scene/strip.svg" threshold;        // repeats every 262 pixels
    frame svg "Art/Travel/scene/oxen.svg" id "frame-0" ordered;
    frame svg "Art/Travel/scene/oxen.svg" id "frame-1" ordered;
    frame svg "Art/Travel/scene/oxen.svg" id "frame-2" ordered;
    frame svg "Art/Travel/scene/oxen.svg" id "frame-3" ordered;
    empty;
    frame svg "Art/Travel/scene/silhouette-01.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-02.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-03.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-04.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-05.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-06.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-07.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-08.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-09.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-10.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-11.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-12.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-13.svg" ordered;
    frame svg "Art/Travel/scene/silhouette-14.svg" ordered;
};
