/*
 * Gives each message template a name at compile time: every constant is a plain pointer to English
 * text, so using one costs no lookup. QT_TRANSLATE_NOOP yields the text itself, from Qt when its
 * headers came first and else from the fallback, which is undefined again at the end so that a Qt
 * header included later can define its own. Sentences are built by nesting: a kind or reason
 * phrase fills a %n of a fuller template, as ObjectTree::follow puts KindObject into HasNoIvar and
 * that into LeadsNowhere. Translations are looked up by the English text, so rewording a template
 * drops its translation until that is redone.
 */
#pragma once

// The templates of the messages the Qt-free layers build, each one a message id: the English
// text, with %1.. for its arguments. lupdate reads them from here (context "Message"); the
// window shows them through tr(), quarlo-cli in English. Each ends in a full stop and a space.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#define QUARLO_OWN_TRANSLATE_NOOP
#endif

namespace quarlo::msg {

// the design's own short texts
inline constexpr const char* FileEmpty = QT_TRANSLATE_NOOP("Message", "File is empty. ");
inline constexpr const char* IncorrectFileSize = QT_TRANSLATE_NOOP("Message", "Incorrect file size. ");
inline constexpr const char* IncorrectData = QT_TRANSLATE_NOOP("Message", "Incorrect data. ");
inline constexpr const char* CannotFindString = QT_TRANSLATE_NOOP("Message", "Cannot find string. ");
inline constexpr const char* InternalError = QT_TRANSLATE_NOOP("Message", "Internal error. ");
inline constexpr const char* DataReadError = QT_TRANSLATE_NOOP("Message", "Data read error. ");
inline constexpr const char* DataWriteError = QT_TRANSLATE_NOOP("Message", "Data write error. ");
inline constexpr const char* MemoryAllocationError = QT_TRANSLATE_NOOP("Message", "Memory allocation error. ");
inline constexpr const char* InitializationError = QT_TRANSLATE_NOOP("Message", "Initialization error. ");

// opening a save
inline constexpr const char* SmallerThanAnySave =
    QT_TRANSLATE_NOOP("Message", "\"%1\" holds %2 bytes; the smallest save holds %3. ");
// The limit stands here twice, as the fixed words "1 GiB" and as %3, which the caller fills. Both
// have to name the same size: 1 GiB is 1073741824 bytes. A new limit therefore needs a new text as
// well as a new number.
inline constexpr const char* LargerThanAnySave =
    QT_TRANSLATE_NOOP("Message", "\"%1\" holds %2 bytes; Quarlo opens saves of up to 1 GiB (%3 bytes). ");
// %2 is the limit, not the size: "more than" makes no claim about how much the stream holds in
// all. %1 has no quotes around it, unlike the file names in the templates above.
inline constexpr const char* StreamLargerThanAnySave =
    QT_TRANSLATE_NOOP("Message", "%1 holds more than %2 bytes; Quarlo opens saves of up to 1 GiB. ");
// A Marshal 4.8 dump begins with its version, the bytes 04 08, and its first value comes right
// behind them. ObjectTree::view relies on this when it places a dump's root 2 bytes after the
// dump's start.
inline constexpr const char* NotAMarshalDump =
    QT_TRANSLATE_NOOP("Message", "\"%1\" does not begin as a Ruby Marshal 4.8 dump: its first bytes are %2. ");
// %2 is a bare reason: the template brings the colon before it and the full stop after it. A
// reason with its own full stop would end in two.
inline constexpr const char* CannotOpenBecause = QT_TRANSLATE_NOOP("Message", "Cannot open \"%1\": %2. ");
inline constexpr const char* CannotOpenFolder = QT_TRANSLATE_NOOP("Message", "Cannot open \"%1\": it is a folder. ");
inline constexpr const char* CannotOpenNotRegular =
    QT_TRANSLATE_NOOP("Message", "Cannot open \"%1\": not a regular file. ");
// CannotReadDataFile has the same English text, and equal texts in one context are one entry for
// the translator. Rewording one of the two splits them into two entries.
inline constexpr const char* CannotReadBecause = QT_TRANSLATE_NOOP("Message", "Cannot read \"%1\": %2. ");
inline constexpr const char* ChangedWhileRead =
    QT_TRANSLATE_NOOP("Message", "Cannot read \"%1\": the file changed while it was read. ");
inline constexpr const char* CannotReadStreamBecause = QT_TRANSLATE_NOOP("Message", "Cannot read %1: %2. ");
inline constexpr const char* CannotReadStream = QT_TRANSLATE_NOOP("Message", "Cannot read %1: read error. ");

// saving
inline constexpr const char* SavedByAnotherProgram =
    QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": it is being saved by another program. Nothing was written. ");
inline constexpr const char* ChangedSinceOpened =
    QT_TRANSLATE_NOOP("Message", "\"%1\" was changed by another program since it was opened; it was not overwritten. ");
// Differs from ChangedSinceOpened in when the change came: during the save itself, not between
// opening and saving. In both cases the other program's version stays in place.
inline constexpr const char* ChangedWhileSaved = QT_TRANSLATE_NOOP(
    "Message", "\"%1\" was changed by another program while it was being saved; it was not overwritten. ");
inline constexpr const char* CannotWriteFolder = QT_TRANSLATE_NOOP("Message", "Cannot write to the folder \"%1\": %2. ");
inline constexpr const char* CannotWriteBecause = QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": %2. ");
inline constexpr const char* CannotWriteNotRegular =
    QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": not a regular file. ");
inline constexpr const char* CannotWriteReadOnly =
    QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": the file is read-only. ");
// %1 is the file being saved, not the lock file; the lock file is named by no argument, and %2
// says why it could not be made.
inline constexpr const char* CannotWriteLockFile =
    QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": its lock file cannot be made: %2. ");
inline constexpr const char* CannotWriteOwner =
    QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": its owner cannot be kept: %2. ");
inline constexpr const char* CannotWritePermissions =
    QT_TRANSLATE_NOOP("Message", "Cannot write \"%1\": its permissions cannot be kept: %2. ");
inline constexpr const char* BackupCannotWriteBecause =
    QT_TRANSLATE_NOOP("Message", "Cannot write the backup \"%1\": %2. ");
inline constexpr const char* BackupNotRegular =
    QT_TRANSLATE_NOOP("Message", "Cannot write the backup \"%1\": not a regular file. ");
// A backup written through such a link would land in the very file it is meant to preserve.
inline constexpr const char* BackupLinkToTarget =
    QT_TRANSLATE_NOOP("Message", "Cannot write the backup \"%1\": it is a link to the file being saved. ");
inline constexpr const char* BackupLockFile =
    QT_TRANSLATE_NOOP("Message", "Cannot write the backup \"%1\": its lock file cannot be made: %2. ");
inline constexpr const char* BackupOwner =
    QT_TRANSLATE_NOOP("Message", "Cannot write the backup \"%1\": its owner cannot be kept: %2. ");
inline constexpr const char* BackupPermissions =
    QT_TRANSLATE_NOOP("Message", "Cannot write the backup \"%1\": its permissions cannot be kept: %2. ");

// reading a whole text file: the reasons other messages give
inline constexpr const char* NotRegularFile = QT_TRANSLATE_NOOP("Message", "not a regular file");
// Has no full stop because it is set inside another text. It fits %2 of BytesOverLimit, and the
// result fits the parentheses of SettingsTooLarge: "too large (2097152 bytes; at most 1 MiB). ".
inline constexpr const char* AtMostMiB = QT_TRANSLATE_NOOP("Message", "at most %1 MiB");
inline constexpr const char* BytesOverLimit = QT_TRANSLATE_NOOP("Message", "%1 bytes; %2");

// settings files
inline constexpr const char* CannotReadSettings = QT_TRANSLATE_NOOP("Message", "Cannot read the settings file \"%1\": %2. ");
inline constexpr const char* SettingsTooLarge = QT_TRANSLATE_NOOP("Message", "The settings file \"%1\" is too large (%2). ");

// names from a game's folder
inline constexpr const char* CannotReadDataFile = QT_TRANSLATE_NOOP("Message", "Cannot read \"%1\": %2. ");
// Starts in lower case and ends without a full stop, so that it can be the reason in
// CannotReadDataFile: Cannot read "x": the file is too large (...).
inline constexpr const char* FileTooLarge = QT_TRANSLATE_NOOP("Message", "the file is too large (%1)");
inline constexpr const char* DataFileEmpty = QT_TRANSLATE_NOOP("Message", "the file is empty");
// %1 is a byte offset, and %2 a short reason without a full stop, since it lands in parentheses.
inline constexpr const char* DataDamagedAt = QT_TRANSLATE_NOOP("Message", "the data is damaged at byte %1 (%2)");
inline constexpr const char* DataLinkToNothing =
    QT_TRANSLATE_NOOP("Message", "an object link at byte %1 names nothing that was read");
// %2 needs a phrase with its own article, such as DataKindHash: "... is a hash, not a string". A
// bare "hash" would read wrongly here.
inline constexpr const char* DataNotAString = QT_TRANSLATE_NOOP("Message", "%1 is %2, not a string");
inline constexpr const char* DataNotAnArrayOf = QT_TRANSLATE_NOOP("Message", "the data is %1, not an array of %2 objects");
// The "an" before %3 is fixed, so the class put there has to be one that takes "an", as RPG::Item
// does when its letters are spoken. %2 brings its own article.
inline constexpr const char* DataElementNotA = QT_TRANSLATE_NOOP("Message", "element %1 is %2, not an %3");
inline constexpr const char* DataNotNames = QT_TRANSLATE_NOOP("Message", "%1 is %2, not an array of names");
// what a value of the game's data is, inside the messages above
inline constexpr const char* DataKindNumber = QT_TRANSLATE_NOOP("Message", "a number");
inline constexpr const char* DataKindFloat = QT_TRANSLATE_NOOP("Message", "a float");
inline constexpr const char* DataKindString = QT_TRANSLATE_NOOP("Message", "a string");
inline constexpr const char* DataKindSymbol = QT_TRANSLATE_NOOP("Message", "a symbol");
inline constexpr const char* DataKindArray = QT_TRANSLATE_NOOP("Message", "an array");
inline constexpr const char* DataKindHash = QT_TRANSLATE_NOOP("Message", "a hash");
inline constexpr const char* DataKindDamaged = QT_TRANSLATE_NOOP("Message", "a damaged value");
// A template inside a template: %1 is filled with the class first, and the finished phrase then
// goes into a message such as DataNotASystem.
inline constexpr const char* DataKindObject = QT_TRANSLATE_NOOP("Message", "an object of class %1");
inline constexpr const char* DataKindOfType = QT_TRANSLATE_NOOP("Message", "a value of type '%1'");
inline constexpr const char* DataNotASystem = QT_TRANSLATE_NOOP("Message", "the data is %1, not an RPG::System");
inline constexpr const char* DataPacked = QT_TRANSLATE_NOOP(
    "Message", "The game's data is packed into \"%1\", which Quarlo does not read; unpack it into the game folder first. ");
inline constexpr const char* CannotReadGameFolder = QT_TRANSLATE_NOOP("Message", "Cannot read the game folder \"%1\": %2. ");
inline constexpr const char* GameFolderNotAFolder =
    QT_TRANSLATE_NOOP("Message", "\"%1\" is not a folder; give the game's folder, the one that holds Data. ");
// %1 and %2 are the two places looked in; the message holds only when both are absent.
inline constexpr const char* NoGameData =
    QT_TRANSLATE_NOOP("Message", "Cannot find the game's data: neither \"%1\" nor \"%2\" is there. ");

// notes on the names read from a game's folder
inline constexpr const char* NoteNoNameList = QT_TRANSLATE_NOOP("Message", "RPG::System has no %1; [%2] is left empty. ");
// %1 stands bare here, while NoteOneWithoutName writes the square brackets itself as [%1]. The
// same argument therefore does not suit both.
inline constexpr const char* NoteNameLeftOut =
    QT_TRANSLATE_NOOP("Message", "%1 %2: %3 is left out, as a settings line would give it back empty. ");
// %3 is the name as it was read and %4 the name as it is written: a name with a space at its end
// comes back in %4 without it.
inline constexpr const char* NoteNameCleaned = QT_TRANSLATE_NOOP(
    "Message", "%1 %2: %3 is written as %4: a settings line holds no line break and no spaces at its ends. ");
inline constexpr const char* NoteMoreCleaned =
    QT_TRANSLATE_NOOP("Message", "%1 %2 more names were cleaned the same way (ids %3). ");
inline constexpr const char* NoteOneNotUtf8 = QT_TRANSLATE_NOOP(
    "Message", "%1 1 name is not UTF-8 (ids %2); the bytes are kept, and Quarlo shows them as Windows-1252. ");
// The plural of NoteOneNotUtf8, with its arguments numbered differently: %2 is the count here and
// the ids move to %3, where the singular has the ids in %2. Swapping the constants without
// swapping the argument lists would show ids as a count.
inline constexpr const char* NoteNotUtf8 = QT_TRANSLATE_NOOP(
    "Message", "%1 %2 names are not UTF-8 (ids %3); the bytes are kept, and Quarlo shows them as Windows-1252. ");
inline constexpr const char* NoteOneArmorNoSlot =
    QT_TRANSLATE_NOOP("Message", "[Armors] %1 has no @kind from 0 to 3 (shield, helmet, body armor, accessory), so no "
                                 "slot filter lists it. ");
inline constexpr const char* NoteArmorsNoSlot =
    QT_TRANSLATE_NOOP("Message", "[Armors] %1 have no @kind from 0 to 3 (shield, helmet, body armor, accessory), so no "
                                 "slot filter lists them. ");
// Because ids are compared as text, a filter that lists 1012 also matches a search for 101, and so
// lets armor 101 through. %2 lists such extra armors and %3 is how many there are.
inline constexpr const char* NoteFilterAllowsMore =
    QT_TRANSLATE_NOOP("Message", "[Player] %1 also allows the armors %2 (%3 in all): a filter finds an id as text, and "
                                 "an id of four digits holds ids of three. ");
// Singular and plural are separate templates, as the verb changes with the count; here both take
// the same arguments, %1 the section and %2 the id or ids.
inline constexpr const char* NoteOneWithoutName = QT_TRANSLATE_NOOP("Message", "[%1] %2 has no @name and is left out. ");
inline constexpr const char* NoteWithoutName = QT_TRANSLATE_NOOP("Message", "[%1] %2 have no @name and are left out. ");
// One of four whole sentences, for @game_title empty or absent and for Game.ini without a Title or
// not there at all. Keeping them whole instead of joining halves lets a translator order each one
// freely.
inline constexpr const char* NoteTitleEmptyIniNone = QT_TRANSLATE_NOOP(
    "Message", "No title found: RPG::System's @game_title is empty and Game.ini has no Title; [Game] Name is left empty. ");
inline constexpr const char* NoteTitleEmptyNoIni = QT_TRANSLATE_NOOP(
    "Message", "No title found: RPG::System's @game_title is empty and there is no Game.ini; [Game] Name is left empty. ");
inline constexpr const char* NoteNoTitleIniNone = QT_TRANSLATE_NOOP(
    "Message", "No title found: RPG::System has no @game_title and Game.ini has no Title; [Game] Name is left empty. ");
inline constexpr const char* NoteNoTitleNoIni = QT_TRANSLATE_NOOP(
    "Message", "No title found: RPG::System has no @game_title and there is no Game.ini; [Game] Name is left empty. ");
inline constexpr const char* NoteTitleCleaned = QT_TRANSLATE_NOOP(
    "Message", "[Game] Name: the title %1 is written as %2: a settings line holds no line break and no spaces at its ends. ");
inline constexpr const char* NoteTitleNotUtf8 = QT_TRANSLATE_NOOP(
    "Message", "The title is not UTF-8; the bytes are kept, and Quarlo shows them as Windows-1252. ");

// the open save and its edits
inline constexpr const char* ValueTooLarge = QT_TRANSLATE_NOOP(
    "Message", "The value %1 is too large for the game: it keeps whole numbers up to 1073741823. Nothing was changed. ");
// The range is that of a signed 31-bit number, from -2^30 to 2^30 - 1, so the two limits differ by
// one in size: -1073741824 is still kept, while +1073741824 is already too large. The limits are
// part of the text, not arguments.
inline constexpr const char* ValueTooSmall = QT_TRANSLATE_NOOP(
    "Message", "The value %1 is too small for the game: it keeps whole numbers down to -1073741824. Nothing was changed. ");
// A Marshal link is an '@' and an object's number, so both places are read from the same bytes,
// and an edit at one cannot leave the other as it was.
inline constexpr const char* SharedByLink =
    QT_TRANSLATE_NOOP("Message", "%1 is one value shared with another place of the save through a link; changing it "
                                 "would change that place too, so it is left as it is. ");
// %2 is the dump, %3 the depth limit and %4 the byte where it was passed. The limit is an
// argument, so changing it leaves the text and its translations alone.
inline constexpr const char* NestedTooDeep =
    QT_TRANSLATE_NOOP("Message", "\"%1\" holds values in dump %2 nested deeper than %3 levels (at byte %4), more than "
                                 "Quarlo reads; the rest of the file is not read. ");
// why a dump breaks off, as the Marshal walk says it
inline constexpr const char* DamageEndsEarly = QT_TRANSLATE_NOOP("Message", "the data ends early");
// Marshal writes lengths as signed numbers, so damaged bytes can give one below zero. The single
// byte 0xFA, for example, is -6 and decodes to -6 + 5 = -1, as countAt in ObjectTree.cpp works it
// out.
inline constexpr const char* DamageNegativeLength = QT_TRANSLATE_NOOP("Message", "a negative length");
inline constexpr const char* DamageNegativeCount = QT_TRANSLATE_NOOP("Message", "a negative count");
inline constexpr const char* DamageSymbolExpected = QT_TRANSLATE_NOOP("Message", "a symbol was expected");
// A symbol link is a ';' and an index into the symbols met so far, counted from 0. With three
// symbols read, 0 to 2 are good and 3 names nothing.
inline constexpr const char* DamageSymbolLink = QT_TRANSLATE_NOOP("Message", "a symbol link to no symbol");
// Objects are numbered from 0 in the order they start, the root first. Small whole numbers, true,
// false, nil, symbols and links take no number, so counting every value gives the wrong target.
inline constexpr const char* DamageObjectLink = QT_TRANSLATE_NOOP("Message", "an object link to no object");
inline constexpr const char* DamageNoDump = QT_TRANSLATE_NOOP("Message", "no Marshal 4.8 dump starts here");
inline constexpr const char* DamageEndsBeforeOldEnd = QT_TRANSLATE_NOOP("Message", "the dump ends before its old end");
inline constexpr const char* DamageOutsideImage = QT_TRANSLATE_NOOP("Message", "the dump lies outside the image");
inline constexpr const char* DamageDumpsApart = QT_TRANSLATE_NOOP("Message", "the dumps no longer follow each other");
// The "0x" is in the text, so %1 takes the hex digits alone: 7a for the byte of 'z'.
inline constexpr const char* DamageUnknownType = QT_TRANSLATE_NOOP("Message", "an unknown type byte 0x%1");
inline constexpr const char* DumpBreaksOff =
    QT_TRANSLATE_NOOP("Message", "\"%1\" is damaged: dump %2 of the file breaks off at byte %3 (%4). ");
// A whole sentence with a closing space, so it can follow one that tells what is wrong, such as
// NestedTooDeep, and be followed by another.
inline constexpr const char* SaveRefusedUnread =
    QT_TRANSLATE_NOOP("Message", "Saving it is refused, so that nothing unread is lost. ");
inline constexpr const char* SaveRefusedDamaged =
    QT_TRANSLATE_NOOP("Message", "Saving it is refused, so that no damaged file replaces another. ");
inline constexpr const char* FlagOtherValue = QT_TRANSLATE_NOOP(
    "Message", "This flag holds a value other than true, false or nil (a script put it there); it is left as it is. ");
inline constexpr const char* NeitherNilNorNumber = QT_TRANSLATE_NOOP(
    "Message", "This value is neither nil nor a whole number (a script put it there); it is left as it is. ");
// %3 is the byte where dump %2 stops reading and %4 a reason in the form of the Damage... phrases.
// The literals are joined by the compiler, so the space at the end of each piece is what keeps the
// words apart.
inline constexpr const char* EditsBreakDump =
    QT_TRANSLATE_NOOP("Message", "The edits would break \"%1\": dump %2 no longer reads at byte %3 (%4). Nothing was "
                                 "written; the edits are still open. ");
inline constexpr const char* EditsBreakEnd =
    QT_TRANSLATE_NOOP("Message", "The edits would break \"%1\": its dumps no longer end where the file ends. Nothing "
                                 "was written; the edits are still open. ");
inline constexpr const char* PagesOpenUnsaveable =
    QT_TRANSLATE_NOOP("Message", "Its pages show what could be read; it cannot be saved. ");

// fields the pages miss
inline constexpr const char* NoAnchorObject =
    QT_TRANSLATE_NOOP("Message", "The save has no %1 object, so only the Objects page can show it. ");
inline constexpr const char* FieldMissing =
    QT_TRANSLATE_NOOP("Message", "%1's %2 is missing, so only the Objects page can show the save. ");
// %3 is what was found in the field, given with its article, as in "holds a String".
inline constexpr const char* FieldHolds =
    QT_TRANSLATE_NOOP("Message", "%1's %2 holds %3, so only the Objects page can show the save. ");
// A clause for %1 of FirstActorUnshown, which goes on after it with a comma: "cannot be shown:
// Game_Actor's @level is missing, so only ...". That is why neither this nor ActorFieldHolds has a
// full stop.
inline constexpr const char* ActorFieldMissing = QT_TRANSLATE_NOOP("Message", "Game_Actor's %1 is missing");
inline constexpr const char* ActorFieldHolds = QT_TRANSLATE_NOOP("Message", "Game_Actor's %1 holds %2");
inline constexpr const char* FirstActorUnshown = QT_TRANSLATE_NOOP(
    "Message", "The first actor in Game_Actors' @data cannot be shown: %1, so only the Objects page can show the save. ");
inline constexpr const char* ActorsLinkToNothing = QT_TRANSLATE_NOOP(
    "Message", "Game_Actors' @data holds a link that names no value, so only the Objects page can show the save. ");
inline constexpr const char* NoActor =
    QT_TRANSLATE_NOOP("Message", "Game_Actors' @data holds no Game_Actor, so only the Objects page can show the save. ");

// what a value is, inside other messages (core/KindMessage.h)
inline constexpr const char* KindA = QT_TRANSLATE_NOOP("Message", "a %1");
// "a" and "an" are two templates because the word put in decides between them: "a String", but "an
// Array".
inline constexpr const char* KindAn = QT_TRANSLATE_NOOP("Message", "an %1");
// ObjectTree::follow uses this for a value of type 'o', with its class symbol as %1, as in "a
// Game_Actor object"; other types get their words from kindMessage.
inline constexpr const char* KindObject = QT_TRANSLATE_NOOP("Message", "a %1 object");

// paths into a save
inline constexpr const char* NoPath = QT_TRANSLATE_NOOP("Message", "\"%1\" is no path: at character %2 it needs %3. ");
// what a path needs where it stops, and what a value to write is
inline constexpr const char* NeedsDumpNumber = QT_TRANSLATE_NOOP("Message", "a dump number after #");
// These phrases complete NoPath's "it needs %3", which adds the full stop. ObjectTree::pathOf
// writes both forms: the class when this is the first dump whose root has it, and #N otherwise,
// since a class names just the first such dump.
inline constexpr const char* NeedsDumpStart = QT_TRANSLATE_NOOP("Message", "#N or the class of a dump's root object");
inline constexpr const char* NeedsAtAfterDot = QT_TRANSLATE_NOOP("Message", "@ and an instance variable's name after the dot");
inline constexpr const char* NeedsIvarName = QT_TRANSLATE_NOOP("Message", "an instance variable's name after .@");
inline constexpr const char* NeedsElementNumber = QT_TRANSLATE_NOOP("Message", "an element number and ] after [");
inline constexpr const char* NeedsKeyClose = QT_TRANSLATE_NOOP("Message", "} after the key");
// The three forms are the three kinds of step ObjectTree::follow takes: an instance variable, an
// array element and a hash key.
inline constexpr const char* NeedsStep = QT_TRANSLATE_NOOP("Message", ".@name, [N] or {KEY}");
inline constexpr const char* NeedsValue = QT_TRANSLATE_NOOP("Message", "= and the value to write");
inline constexpr const char* NeedsFloat = QT_TRANSLATE_NOOP("Message", "a float such as 1.5");
inline constexpr const char* NeedsNothingMore = QT_TRANSLATE_NOOP("Message", "nothing more after the value");
inline constexpr const char* NeedsShallowerKey = QT_TRANSLATE_NOOP("Message", "a key nested less deeply");
inline constexpr const char* NeedsWholeNumber = QT_TRANSLATE_NOOP("Message", "a whole number");
inline constexpr const char* NeedsClosingQuote = QT_TRANSLATE_NOOP("Message", "the closing \" of the text");
inline constexpr const char* NeedsEscapedCharacter = QT_TRANSLATE_NOOP("Message", "a character after \\");
// The doubled backslash gives one in the shown text. A single one would make the compiler read \x
// as the start of a hex escape of its own.
inline constexpr const char* NeedsHexDigits = QT_TRANSLATE_NOOP("Message", "two hex digits after \\x");
inline constexpr const char* NeedsEscape = QT_TRANSLATE_NOOP("Message", "\\\", \\\\ or \\xHH");
inline constexpr const char* NeedsSymbolName = QT_TRANSLATE_NOOP("Message", "a symbol's name after :");
inline constexpr const char* NeedsArrayNext = QT_TRANSLATE_NOOP("Message", ", or ] in the array");
// Floats are missing from the list because a Float literal matches no key: literalMatches,
// mayReadAs and keyMatches in ObjectTree.cpp all answer false for one.
inline constexpr const char* NeedsKey = QT_TRANSLATE_NOOP("Message", "a key: a whole number, \"text\", :symbol, true, false, nil or [...]");
// The same English as NeedsWholeNumber, hence one shared translation, but this one names the value
// to be written and goes where CannotWriteOver has %1.
inline constexpr const char* WritesWholeNumber = QT_TRANSLATE_NOOP("Message", "a whole number");
inline constexpr const char* WritesFloat = QT_TRANSLATE_NOOP("Message", "a float");
inline constexpr const char* WritesText = QT_TRANSLATE_NOOP("Message", "text");
inline constexpr const char* WritesSymbol = QT_TRANSLATE_NOOP("Message", "a symbol");
inline constexpr const char* WritesArray = QT_TRANSLATE_NOOP("Message", "an array");
// %2 is a count while %1 is a number that starts at 0: a save with 3 dumps ends at #2, so #3 is
// the first to give this.
inline constexpr const char* NoSuchDump = QT_TRANSLATE_NOOP("Message", "The save has no dump #%1: it has %2, from #0. ");
inline constexpr const char* NoDumpRoot = QT_TRANSLATE_NOOP("Message", "No dump of the save has a %1 object at its root. ");
inline constexpr const char* ThatDumpUnreadable = QT_TRANSLATE_NOOP("Message", "That dump of the save cannot be read. ");
// Returned by ObjectTree::follow when view() can open no tree for dump %1, for instance because
// its extent is under 3 bytes, too short for the version and one value.
inline constexpr const char* DumpUnreadable = QT_TRANSLATE_NOOP("Message", "Dump #%1 of the save cannot be read. ");
// %1 is the path as far as it was walked. ObjectTree::follow resolves links before each step and
// once more behind the last, so a path whose final value is a dangling link ends here too.
inline constexpr const char* LinkToNothing = QT_TRANSLATE_NOOP("Message", "%1 is a link to nothing that was read. ");
// %1 includes the step that failed, while the reason in %2 names the value before it. #0.@data[12]
// on five elements gives: "#0.@data[12]" leads nowhere: #0.@data has 5 elements, from [0].
inline constexpr const char* LeadsNowhere = QT_TRANSLATE_NOOP("Message", "\"%1\" leads nowhere: %2. ");
inline constexpr const char* HasNoIvars = QT_TRANSLATE_NOOP("Message", "%1 is %2, which has no instance variables");
// %1 is the path before the step, %2 the kind of value there and %3 the name asked for. It is also
// given when the name is there but its last value is cut short, since ObjectTree::follow takes the
// last value of a repeated name and only a complete one.
inline constexpr const char* HasNoIvar = QT_TRANSLATE_NOOP("Message", "%1 (%2) has no %3");
// ObjectTree::follow looks through wrappers first, so an object of an Array subclass is stepped
// into and does not end here.
inline constexpr const char* NotAnArray = QT_TRANSLATE_NOOP("Message", "%1 is %2, not an Array");
// Covers a negative index as well as one past the end. %2 is the number of rows the tree can show,
// which for an array cut short may be less than the size its first bytes give.
inline constexpr const char* HasElements = QT_TRANSLATE_NOOP("Message", "%1 has %2 elements, from [0]");
inline constexpr const char* NotAHash = QT_TRANSLATE_NOOP("Message", "%1 is %2, not a Hash");
// %2 is the key as a path writes it, without the braces. A hash's default value is not searched,
// as it has no key.
inline constexpr const char* HasNoKey = QT_TRANSLATE_NOOP("Message", "%1 has no key %2");
inline constexpr const char* ValueCutShort =
    QT_TRANSLATE_NOOP("Message", "That value is cut short in a damaged dump; it is left as it is. ");
inline constexpr const char* ValueShared =
    QT_TRANSLATE_NOOP("Message", "That value is shared with another place of the save through a link; changing it "
                                 "would change that place too. Nothing was changed. ");
// The link here leads to something around the value, not to the value itself: if a whole array is
// shared, an edit of one element shows in both places. %1 names that container with its article.
inline constexpr const char* ValueInShared =
    QT_TRANSLATE_NOOP("Message", "The value lies in %1 that is shared with another place of the save through a link; "
                                 "changing it would change that place too. Nothing was changed. ");
// %1 is what was to be written and %2 what is there now. The kinds listed in the text are the rule
// itself, so a change to what may replace what needs this text changed too.
inline constexpr const char* CannotWriteOver =
    QT_TRANSLATE_NOOP("Message", "Cannot write %1 over %2: whole numbers, true, false and nil go over one another, a "
                                 "float over a Float, text over a String. Nothing was changed. ");
inline constexpr const char* KeptAsNumber =
    QT_TRANSLATE_NOOP("Message", "The pages edit that value as a whole number; it keeps its kind. Nothing was changed. ");
inline constexpr const char* KeptAsFlag = QT_TRANSLATE_NOOP(
    "Message", "The pages edit that value as true, false or nil; it keeps its kind. Nothing was changed. ");

// what a valid save holds that its game would not read (no closing space: each is shown alone)
inline constexpr const char* UnresolvedClasses =
    QT_TRANSLATE_NOOP("Message", "The save names classes the game's Ruby cannot resolve (%1): the game cannot load it as it stands.");
// For a list that is not given in full: %1 holds the names shown and %2 how many are left out. The
// full stop has no space behind it, as nothing is joined on.
inline constexpr const char* UnresolvedClassesMore = QT_TRANSLATE_NOOP(
    "Message", "The save names classes the game's Ruby cannot resolve (%1 and %2 more): the game cannot load it as it stands.");
// The pairs run crosswise: %2 lies in dump %1, and %3, the object it comes after, in dump %4.
inline constexpr const char* ObjectsOutOfOrder =
    QT_TRANSLATE_NOOP("Message", "Dump %1 holds %2 after %3 in dump %4: the game reads its objects in a fixed order and "
                                 "would not load this save as Quarlo shows it.");

// lines of the pages where a list stops early (no closing space: they are not messages)
inline constexpr const char* NoVariablesObject =
    QT_TRANSLATE_NOOP("Message", "The save holds no Game_Variables object, so it has no variables to show.");
inline constexpr const char* NoVariablesData =
    QT_TRANSLATE_NOOP("Message", "Game_Variables holds no whole @data, so no variables are shown.");
inline constexpr const char* VariablesDataHolds =
    QT_TRANSLATE_NOOP("Message", "Game_Variables' @data holds %1, not an array, so no variables are shown.");
inline constexpr const char* VariablesStopDamaged =
    QT_TRANSLATE_NOOP("Message", "The list stops at %1 of %2: the file is damaged there.");
inline constexpr const char* SwitchesStopOtherValue =
    QT_TRANSLATE_NOOP("Message", "The list stops at %1 of %2: that element is not nil, false or true.");
inline constexpr const char* SwitchesStopFileEnds =
    QT_TRANSLATE_NOOP("Message", "The list stops at %1 of %2: the file ends there.");
// %1 is a word for the entry, %2 its number and %3 the total, as in "The list stops at pair 4 of
// 10". VariablesStopDamaged and its like have no such word, so their numbers are %1 and %2.
inline constexpr const char* ListStopsFileEnds =
    QT_TRANSLATE_NOOP("Message", "The list stops at %1 %2 of %3: the file ends there.");
inline constexpr const char* ListStopsCutShort =
    QT_TRANSLATE_NOOP("Message", "The list stops at %1 %2 of %3: %4 is cut short by the end of the file.");
// %4 is the part that failed and %5 what it is, with its article: "The list stops at pair 4 of 10:
// its amount is a String, not a whole number."
inline constexpr const char* ListStopsNotANumber =
    QT_TRANSLATE_NOOP("Message", "The list stops at %1 %2 of %3: %4 is %5, not a whole number.");
inline constexpr const char* WordPair = QT_TRANSLATE_NOOP("Message", "pair");
inline constexpr const char* WordSkill = QT_TRANSLATE_NOOP("Message", "skill");
// Stands for the entry itself where %4 would otherwise repeat the word in %1: "skill 2 of 5: it is
// cut short". WordItsAmount and WordItsId name one part of the entry instead.
inline constexpr const char* WordIt = QT_TRANSLATE_NOOP("Message", "it");
inline constexpr const char* WordItsAmount = QT_TRANSLATE_NOOP("Message", "its amount");
inline constexpr const char* WordItsId = QT_TRANSLATE_NOOP("Message", "its id");

// The statistic captions of core/SaveIndex.h (StatFields), as the window translates them
// (captionText); listed here for lupdate.
inline constexpr const char* StatCaptions[] = {
    QT_TRANSLATE_NOOP("Message", "Level"),
    QT_TRANSLATE_NOOP("Message", "Experience"),
    QT_TRANSLATE_NOOP("Message", "Health"),
    QT_TRANSLATE_NOOP("Message", "Mana"),
    QT_TRANSLATE_NOOP("Message", "Health Plus"),
    QT_TRANSLATE_NOOP("Message", "Mana Plus"),
    QT_TRANSLATE_NOOP("Message", "Attack Plus"),
    QT_TRANSLATE_NOOP("Message", "Strength Plus"),
    QT_TRANSLATE_NOOP("Message", "Defense Plus"),
    QT_TRANSLATE_NOOP("Message", "Dextery Plus"),
    QT_TRANSLATE_NOOP("Message", "Agility Plus"),
    QT_TRANSLATE_NOOP("Message", "Spirit Plus"),
    QT_TRANSLATE_NOOP("Message", "Intelligence Plus"),
};

} // namespace quarlo::msg

#ifdef QUARLO_OWN_TRANSLATE_NOOP
#undef QT_TRANSLATE_NOOP
#undef QUARLO_OWN_TRANSLATE_NOOP
#endif
