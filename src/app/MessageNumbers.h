#pragma once

// The numbers of the string table (resources/strings/strings.tsv and the language packs) by name:
// every box, caption and label the program shows is looked up with one of these, so a number is
// written once and a text's uses can be found by its name.
namespace Msg {

// Window, commands and their dialogs
inline constexpr int ProgramTitle = 102;
inline constexpr int CommandNew = 106;
inline constexpr int CommandOpen = 107;      // also the title of the open dialog
inline constexpr int CommandSave = 108;
inline constexpr int CommandAdd = 109;
inline constexpr int CommandDelete = 110;
inline constexpr int CommandMoveEarlier = 111;
inline constexpr int CommandMoveLater = 112;
inline constexpr int CommandSettings = 114;
inline constexpr int CommandConvert = 118;
inline constexpr int SupportAddress = 119;
// With the arguments "trip" and ".plf", FormatMessageText makes "trip.plf" of it.
inline constexpr int TitleWithFile = 123;    // "%s%s": name and extension
inline constexpr int PresentationFilter = 124;
inline constexpr int ImageFilter = 125;
inline constexpr int SettingsTitle = 148;
inline constexpr int ChooseDeckTitle = 151;
inline constexpr int DeckFilter = 153;
inline constexpr int RemovableDiskName = 161;
inline constexpr int ConvertingTitle = 167;
// Has no case in MessageBoxStyleFor, so ShowMessage would show nothing and return 172; a box with
// this text needs ShowText and a style from the caller.
inline constexpr int SaveChanges = 172;
inline constexpr int Counter = 174;
inline constexpr int AddingImagesTitle = 175;
inline constexpr int NewPresentationName = 176;
inline constexpr int ChooseImagesTitle = 186;
inline constexpr int SaveNameTitle = 189;
inline constexpr int SaveNamePrompt = 190;
inline constexpr int SavingTitle = 191;
inline constexpr int ChooseDestinationPrompt = 194;
inline constexpr int DestinationTitle = 195;
// The start of a run reached by adding a position from 0 to 8. The numbers 198 to 205 are
// therefore taken, though they have no names here.
inline constexpr int FirstEffectName = 197;     // the effects' names in order, up to 205
// Position 2 gives 208, the text for 1 min. A sixth interval would run into 211, the options'
// title.
inline constexpr int FirstIntervalName = 206;   // 5 s, 10 s, 30 s, 1 min, 5 min: up to 210
inline constexpr int OptionsTitle = 211;
inline constexpr int ConversionGroup = 212;
inline constexpr int HighQuality = 213;
inline constexpr int StandardQuality = 214;
// Lies outside the run of its neighbours, so it cannot be reached by counting on from them.
inline constexpr int LeaveOutHiddenSlides = 1185;   // the options' check box
inline constexpr int Manual = 215;
inline constexpr int Automatic = 216;
inline constexpr int IntervalGroup = 217;
inline constexpr int On = 218;
inline constexpr int Off = 219;
inline constexpr int RepeatGroup = 220;
inline constexpr int EffectGroup = 221;
inline constexpr int VersionTitle = 222;
inline constexpr int VersionPrefix = 223;
inline constexpr int SaveButton = 224;
inline constexpr int OkButton = 225;
inline constexpr int CancelButton = 226;
inline constexpr int EmptyNotSaved = 227;
inline constexpr int Copyright = 1080;
inline constexpr int Maker = 1081;
inline constexpr int FirstCredit = 1082;
inline constexpr int SecondCredit = 1083;
inline constexpr int PreviewMenuItem = 1084;
inline constexpr int CommandPreview = 1085;
inline constexpr int AllImagesFilter = 1240;
inline constexpr int AllDecksFilter = 1241;
inline constexpr int FirstInfoLabel = 1242;     // kvpx info's labels, up to 1247
// The last label itself, so a loop must include it: 1247 - 1242 + 1 makes six labels. The next
// number is already the note's.
inline constexpr int LastInfoLabel = 1247;
inline constexpr int InfoMissingNote = 1248;

// The office and deck conversion
inline constexpr int OfficeNotInstalled = 103;
inline constexpr int OfficeVersionRefused = 104;
inline constexpr int OfficeCannotStart = 117;
inline constexpr int ConversionFailed = 169;
inline constexpr int TooManySlides = 170;
inline constexpr int PageNotConverted = 182;
inline constexpr int DeckUnreadable = 188;
inline constexpr int DeckStalled = 1000;
inline constexpr int DeckPasswordProtected = 1001;
inline constexpr int AllSlidesBlank = 1002;
inline constexpr int NoSandbox = 1120;
inline constexpr int DeckTooLargeForMemory = 1121;
inline constexpr int OfficeCrashed = 1122;
inline constexpr int TempFolderFull = 1123;
inline constexpr int TempFolderNotWritable = 1124;
inline constexpr int HiddenSlideConverted = 1180;
inline constexpr int HiddenSlidesConverted = 1181;
inline constexpr int HiddenSlideLeftOut = 1182;
inline constexpr int HiddenSlidesLeftOut = 1183;
inline constexpr int EverySlideHidden = 1184;
inline constexpr int DeckWithoutSlides = 1200;
inline constexpr int FileNotConverted = 1260;
inline constexpr int DeckNotIntoPresentation = 1261;
inline constexpr int OnlyOneDeck = 1262;
inline constexpr int DeckWithoutOffice = 1263;
inline constexpr int NotAPresentation = 1330;
inline constexpr int SlidesThroughExport = 1331;
inline constexpr int PageTooSlow = 1332;

// Presentations, their images and storing them
inline constexpr int OutOfMemory = 105;
inline constexpr int PathTooLong = 113;
inline constexpr int FolderNotCreated = 121;
inline constexpr int RestoreImageMissing = 154;
inline constexpr int NoRemovableDisk = 160;
inline constexpr int WriteProtected = 166;
inline constexpr int PresentationNotCreated = 171;
inline constexpr int TooManyImages = 177;
inline constexpr int ReplaceExisting = 180;
inline constexpr int ImageTooLarge = 183;
inline constexpr int DiskFull = 185;
inline constexpr int PresentationUnreadable = 187;
inline constexpr int UnusableName = 192;
inline constexpr int NameTooLong = 228;
inline constexpr int AlreadyStored = 1100;
inline constexpr int NeitherImageNorDeck = 1101;
inline constexpr int NothingToStore = 1102;
inline constexpr int Stopped = 1103;
inline constexpr int NoSuchFile = 1118;
inline constexpr int FolderBusy = 1160;
inline constexpr int OfferLeftPresentation = 1161;
inline constexpr int FolderInTheWay = 1162;
inline constexpr int DeviceNameRefused = 1201;
inline constexpr int TrailingDotOrSpace = 1202;
inline constexpr int RunningCopyNotAnswering = 1143;
inline constexpr int GuideMissing = 1249;
inline constexpr int GuideNotOpened = 1250;

// What a check of a stored presentation finds
inline constexpr int NoPresentation = 1104;
inline constexpr int NotInFormat = 1105;
inline constexpr int LaidOutOtherwise = 1106;
inline constexpr int NotAJpeg = 1107;
inline constexpr int NotBaseline = 1108;
inline constexpr int NotEightBitColour = 1109;
inline constexpr int SizeDoesNotFit = 1110;
inline constexpr int StoredFileTooLarge = 1111;
inline constexpr int NoExifHeader = 1112;
inline constexpr int CutShort = 1113;
inline constexpr int NameNotForFat = 1114;
inline constexpr int ImageMissing = 1115;
inline constexpr int OutOfOrder = 1116;
inline constexpr int TooManyListed = 1117;
inline constexpr int StoreLeftover = 1119;
inline constexpr int TrailingBytes = 1140;
inline constexpr int OnlyFirstChecked = 1141;
inline constexpr int OnlyFirstShown = 1142;

// Why an image was refused (the second line under ConversionFailed or FileNotConverted)
inline constexpr int ImageUnreadable = 1264;
inline constexpr int ImageFileTooLarge = 1265;
inline constexpr int ImageEmpty = 1266;
inline constexpr int NotAnImage = 1267;
inline constexpr int ArithmeticJpeg = 1268;
inline constexpr int OtherJpegKind = 1269;
inline constexpr int TooManyPixels = 1270;
inline constexpr int ImageDamaged = 1271;
inline constexpr int ExifOutOfPlace = 1272;
inline constexpr int WorkingFolderFull = 1273;
inline constexpr int TooManyScans = 1274;
inline constexpr int HeifKindUnsupported = 1275;

// kvpx's own lines: counts, progress and outcomes in the language of the texts. A count has a
// text for one and one for more (the same in Japanese). The joined parts begin with their own
// separator (", " or "、").
inline constexpr int KvpxSlideOne = 1401;
inline constexpr int KvpxSlides = 1402;
inline constexpr int KvpxImageOne = 1403;
inline constexpr int KvpxImages = 1404;
inline constexpr int KvpxProblemOne = 1405;
inline constexpr int KvpxProblems = 1406;
inline constexpr int KvpxNoProblems = 1407;
inline constexpr int KvpxSlidesOfDeck = 1408;       // "%d of %d slides"
inline constexpr int KvpxHiddenTakenOne = 1409;
inline constexpr int KvpxHiddenTaken = 1410;
inline constexpr int KvpxHiddenLeftOutOne = 1411;
inline constexpr int KvpxHiddenLeftOut = 1412;
inline constexpr int KvpxSlidesInterrupted = 1413;  // "interrupted after %d of %d slides"
inline constexpr int KvpxCannotCreateFolder = 1414;
inline constexpr int KvpxFilesInterrupted = 1415;   // "interrupted after %d of %d files"
inline constexpr int KvpxCannotWrite = 1416;
inline constexpr int KvpxStoringFinished = 1417;
inline constexpr int KvpxSkipped = 1418;
inline constexpr int KvpxDone = 1419;
inline constexpr int KvpxDropped = 1420;
inline constexpr int KvpxStopped = 1421;
inline constexpr int KvpxUnknownCommand = 1422;
inline constexpr int KvpxSeeHelp = 1423;

// The window's second round: the destination browser, help, the empty window
inline constexpr int NewFolderButton = 1500;
inline constexpr int NewFolderName = 1501;
inline constexpr int DestinationPath = 1502;   // "%s": the chosen folder's whole path
inline constexpr int DocumentsPlace = 1503;
inline constexpr int HomePlace = 1504;
inline constexpr int EmptyWindowHint = 1506;
inline constexpr int AddressNotOpened = 1505;   // "%s": the web address
// Second lines that say how much, which or why
inline constexpr int FirstSlidesKept = 1507;    // "%d": the slides kept
inline constexpr int RoomNeeded = 1508;         // "%s", "%s": needed, free
inline constexpr int CharactersNotUsable = 1509;   // "%s": the characters
inline constexpr int FailureReason = 1510;      // "%s": the system's words
inline constexpr int ReadBackDiffers = 1511;

} // namespace Msg
