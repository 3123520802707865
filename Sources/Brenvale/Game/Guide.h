// The guide: a book of sixty-one pages about the trail, opened at the page of the train's place on it, with
// a page-turn corner and a tab that opens the list of every topic.
#pragma once

#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"

// The book's and the topic list's panels, and the book's frames.
constexpr Int kBookDITL = 6020;
constexpr Int kTopicsDITL = 6170;
constexpr Int kBookImages = 6010;
constexpr Int kBookColorImages = 16010;

constexpr Int kGuidePages = 61;
// Page p's title is entry p of the titles; its text entry (p - 1) mod 3 + 1 of 'WST#' kGuideTexts +
// (p - 1) div 3.
constexpr Int kGuideTitles = 3150;
constexpr Int kGuideTexts = 3151;
// The box every page's text is drawn in, at 12 points.
constexpr Int kGuideTextWidth = 230;
constexpr Int kGuideTextHeight = 160;

// The page shown, 1 to 61; -p asks the book to open at page p (the topic list's choice).
extern Int gGuidePage;

Int GuidePanel(View view, Msg& msg);
Int GuideTopicsPanel(View view, Msg& msg);
// Sets gGuidePage from the train's place: the landmark it stands at, or the one it has just left.
void GuideStartPage();
Int GuideTitleItem(View view, Msg& msg);
Int GuideTextItem(View view, Msg& msg);
Int GuidePageItem(View view, Msg& msg);
// Entry n of a 'WST#' resource: a new handle of the text bytes the resource holds (fewer than the stored
// length when the resource ends first) and the stored length; none and 0 when there is no such entry.
void GetLongString(Int id, Int n, Handle& text, Int& length);
