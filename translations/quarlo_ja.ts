<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Quarlo %1
Save editor for
RPGXP and RPGVX games

(c) 2026 Quarlo team</source>
        <translation>Quarlo %1
RPGXP・RPGVX ゲームの
セーブデータエディター

(c) 2026 Quarlo team</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>File is empty. </source>
        <translation>ファイルが空です。</translation>
    </message>
    <message>
        <source>Incorrect file size. </source>
        <translation>ファイルサイズが正しくありません。</translation>
    </message>
    <message>
        <source>Incorrect data. </source>
        <translation>データが正しくありません。</translation>
    </message>
    <message>
        <source>Cannot find string. </source>
        <translation>文字列が見つかりません。</translation>
    </message>
    <message>
        <source>Internal error. </source>
        <translation>内部エラーです。</translation>
    </message>
    <message>
        <source>Data read error. </source>
        <translation>データ読み込みエラーです。</translation>
    </message>
    <message>
        <source>Data write error. </source>
        <translation>データ書き込みエラーです。</translation>
    </message>
    <message>
        <source>Memory allocation error. </source>
        <translation>メモリを確保できません。</translation>
    </message>
    <message>
        <source>Initialization error. </source>
        <translation>初期化エラーです。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds %2 bytes; the smallest save holds %3. </source>
        <translation>「%1」は %2 バイトです。最も小さいセーブデータでも %3 バイトあります。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds %2 bytes; Quarlo opens saves of up to 1 GiB (%3 bytes). </source>
        <translation>「%1」は %2 バイトです。Quarlo が開けるセーブデータは 1 GiB（%3 バイト）までです。</translation>
    </message>
    <message>
        <source>%1 holds more than %2 bytes; Quarlo opens saves of up to 1 GiB. </source>
        <translation>%1 は %2 バイトを超えています。Quarlo が開けるセーブデータは 1 GiB までです。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not begin as a Ruby Marshal 4.8 dump: its first bytes are %2. </source>
        <translation>「%1」は Ruby Marshal 4.8 のダンプで始まっていません。先頭のバイトは %2 です。</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2. </source>
        <translation>「%1」を開けません: %2。</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: it is a folder. </source>
        <translation>「%1」を開けません: フォルダーです。</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: not a regular file. </source>
        <translation>「%1」を開けません: 通常のファイルではありません。</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2. </source>
        <translation>「%1」を読み込めません: %2。</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: the file changed while it was read. </source>
        <translation>「%1」を読み込めません: 読み込み中にファイルが変更されました。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2. </source>
        <translation>%1 を読み込めません: %2。</translation>
    </message>
    <message>
        <source>Cannot read %1: read error. </source>
        <translation>%1 を読み込めません: 読み込みエラーです。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: it is being saved by another program. Nothing was written. </source>
        <translation>「%1」に書き込めません: 別のプログラムが保存しています。何も書き込んでいません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed by another program since it was opened; it was not overwritten. </source>
        <translation>「%1」は開いた後に別のプログラムによって変更されたため、上書きしませんでした。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed by another program while it was being saved; it was not overwritten. </source>
        <translation>「%1」は保存中に別のプログラムによって変更されたため、上書きしませんでした。</translation>
    </message>
    <message>
        <source>Cannot write to the folder &quot;%1&quot;: %2. </source>
        <translation>フォルダー「%1」に書き込めません: %2。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2. </source>
        <translation>「%1」に書き込めません: %2。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: not a regular file. </source>
        <translation>「%1」に書き込めません: 通常のファイルではありません。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: the file is read-only. </source>
        <translation>「%1」に書き込めません: 読み取り専用のファイルです。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: its lock file cannot be made: %2. </source>
        <translation>「%1」に書き込めません: ロックファイルを作れません: %2。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: its owner cannot be kept: %2. </source>
        <translation>「%1」に書き込めません: 所有者を保てません: %2。</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: its permissions cannot be kept: %2. </source>
        <translation>「%1」に書き込めません: アクセス権を保てません: %2。</translation>
    </message>
    <message>
        <source>Cannot write the backup &quot;%1&quot;: %2. </source>
        <translation>バックアップ「%1」を書き込めません: %2。</translation>
    </message>
    <message>
        <source>Cannot write the backup &quot;%1&quot;: not a regular file. </source>
        <translation>バックアップ「%1」を書き込めません: 通常のファイルではありません。</translation>
    </message>
    <message>
        <source>Cannot write the backup &quot;%1&quot;: it is a link to the file being saved. </source>
        <translation>バックアップ「%1」を書き込めません: 保存するファイルへのリンクです。</translation>
    </message>
    <message>
        <source>Cannot write the backup &quot;%1&quot;: its lock file cannot be made: %2. </source>
        <translation>バックアップ「%1」を書き込めません: ロックファイルを作れません: %2。</translation>
    </message>
    <message>
        <source>Cannot write the backup &quot;%1&quot;: its owner cannot be kept: %2. </source>
        <translation>バックアップ「%1」を書き込めません: 所有者を保てません: %2。</translation>
    </message>
    <message>
        <source>Cannot write the backup &quot;%1&quot;: its permissions cannot be kept: %2. </source>
        <translation>バックアップ「%1」を書き込めません: アクセス権を保てません: %2。</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>at most %1 MiB</source>
        <translation>上限は %1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes; %2</source>
        <translation>%1 バイト、%2</translation>
    </message>
    <message>
        <source>Cannot read the settings file &quot;%1&quot;: %2. </source>
        <translation>設定ファイル「%1」を読み込めません: %2。</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is too large (%2). </source>
        <translation>設定ファイル「%1」が大きすぎます（%2）。</translation>
    </message>
    <message>
        <source>the file is too large (%1)</source>
        <translation>ファイルが大きすぎます（%1）</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>ファイルが空です</translation>
    </message>
    <message>
        <source>the data is damaged at byte %1 (%2)</source>
        <translation>データが %1 バイト目で壊れています（%2）</translation>
    </message>
    <message>
        <source>an object link at byte %1 names nothing that was read</source>
        <translation>%1 バイト目のオブジェクトリンクが、読み込んだどの値も指していません</translation>
    </message>
    <message>
        <source>%1 is %2, not a string</source>
        <translation>%1 が文字列ではなく %2 です</translation>
    </message>
    <message>
        <source>the data is %1, not an array of %2 objects</source>
        <translation>データが %2 オブジェクトの配列ではなく %1 です</translation>
    </message>
    <message>
        <source>element %1 is %2, not an %3</source>
        <translation>要素 %1 が %3 ではなく %2 です</translation>
    </message>
    <message>
        <source>%1 is %2, not an array of names</source>
        <translation>%1 が名前の配列ではなく %2 です</translation>
    </message>
    <message>
        <source>the data is %1, not an RPG::System</source>
        <translation>データが RPG::System ではなく %1 です</translation>
    </message>
    <message>
        <source>The game&apos;s data is packed into &quot;%1&quot;, which Quarlo does not read; unpack it into the game folder first. </source>
        <translation>ゲームのデータは「%1」にまとめられており、Quarlo は読み込めません。先にゲームフォルダーへ展開してください。</translation>
    </message>
    <message>
        <source>Cannot read the game folder &quot;%1&quot;: %2. </source>
        <translation>ゲームフォルダー「%1」を読み込めません: %2。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder; give the game&apos;s folder, the one that holds Data. </source>
        <translation>「%1」はフォルダーではありません。Data フォルダーが入っているゲームのフォルダーを指定してください。</translation>
    </message>
    <message>
        <source>Cannot find the game&apos;s data: neither &quot;%1&quot; nor &quot;%2&quot; is there. </source>
        <translation>ゲームのデータが見つかりません:「%1」も「%2」もありません。</translation>
    </message>
    <message>
        <source>The value %1 is too large for the game: it keeps whole numbers up to 1073741823. Nothing was changed. </source>
        <translation>値 %1 はゲームには大きすぎます。ゲームが扱える整数は 1073741823 までです。何も変更していません。</translation>
    </message>
    <message>
        <source>The value %1 is too small for the game: it keeps whole numbers down to -1073741824. Nothing was changed. </source>
        <translation>値 %1 はゲームには小さすぎます。ゲームが扱える整数は -1073741824 までです。何も変更していません。</translation>
    </message>
    <message>
        <source>%1 is one value shared with another place of the save through a link; changing it would change that place too, so it is left as it is. </source>
        <translation>%1 はリンクによってセーブデータの別の場所と共有されている値です。変更するとその場所も変わってしまうため、そのままにしています。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds values in dump %2 nested deeper than %3 levels (at byte %4), more than Quarlo reads; the rest of the file is not read. </source>
        <translation>「%1」のダンプ %2 には %3 段より深く入れ子になった値があり（%4 バイト目）、Quarlo が読める深さを超えています。ファイルの残りは読み込んでいません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is damaged: dump %2 of the file breaks off at byte %3 (%4). </source>
        <translation>「%1」は壊れています: ダンプ %2 が %3 バイト目で途切れています（%4）。</translation>
    </message>
    <message>
        <source>Saving it is refused, so that nothing unread is lost. </source>
        <translation>読み込めなかった部分が失われないよう、保存はできません。</translation>
    </message>
    <message>
        <source>Saving it is refused, so that no damaged file replaces another. </source>
        <translation>壊れたファイルで別のファイルを置き換えないよう、保存はできません。</translation>
    </message>
    <message>
        <source>This flag holds a value other than true, false or nil (a script put it there); it is left as it is. </source>
        <translation>このフラグには true、false、nil 以外の値（スクリプトが入れたもの）が入っているため、そのままにしています。</translation>
    </message>
    <message>
        <source>This value is neither nil nor a whole number (a script put it there); it is left as it is. </source>
        <translation>この値は nil でも整数でもない（スクリプトが入れたもの）ため、そのままにしています。</translation>
    </message>
    <message>
        <source>The edits would break &quot;%1&quot;: dump %2 no longer reads at byte %3 (%4). Nothing was written; the edits are still open. </source>
        <translation>この編集では「%1」が壊れてしまいます: ダンプ %2 が %3 バイト目で読めなくなります（%4）。何も書き込んでいません。編集内容はそのまま残っています。</translation>
    </message>
    <message>
        <source>The edits would break &quot;%1&quot;: its dumps no longer end where the file ends. Nothing was written; the edits are still open. </source>
        <translation>この編集では「%1」が壊れてしまいます: ダンプの終わりがファイルの終わりと合わなくなります。何も書き込んでいません。編集内容はそのまま残っています。</translation>
    </message>
    <message>
        <source>Its pages show what could be read; it cannot be saved. </source>
        <translation>読み込めた部分だけをページに表示しています。このファイルは保存できません。</translation>
    </message>
    <message>
        <source>The save has no %1 object, so only the Objects page can show it. </source>
        <translation>セーブデータに %1 オブジェクトがないため、オブジェクトページでしか表示できません。</translation>
    </message>
    <message>
        <source>%1&apos;s %2 is missing, so only the Objects page can show the save. </source>
        <translation>%1 の %2 がないため、このセーブデータはオブジェクトページでしか表示できません。</translation>
    </message>
    <message>
        <source>%1&apos;s %2 holds %3, so only the Objects page can show the save. </source>
        <translation>%1 の %2 に %3 が入っているため、このセーブデータはオブジェクトページでしか表示できません。</translation>
    </message>
    <message>
        <source>Game_Actor&apos;s %1 is missing</source>
        <translation>Game_Actor の %1 がありません</translation>
    </message>
    <message>
        <source>Game_Actor&apos;s %1 holds %2</source>
        <translation>Game_Actor の %1 に %2 が入っています</translation>
    </message>
    <message>
        <source>The first actor in Game_Actors&apos; @data cannot be shown: %1, so only the Objects page can show the save. </source>
        <translation>Game_Actors の @data の最初のアクターを表示できません（%1）。このセーブデータはオブジェクトページでしか表示できません。</translation>
    </message>
    <message>
        <source>Game_Actors&apos; @data holds a link that names no value, so only the Objects page can show the save. </source>
        <translation>Game_Actors の @data に値を指さないリンクがあるため、このセーブデータはオブジェクトページでしか表示できません。</translation>
    </message>
    <message>
        <source>Game_Actors&apos; @data holds no Game_Actor, so only the Objects page can show the save. </source>
        <translation>Game_Actors の @data に Game_Actor がないため、このセーブデータはオブジェクトページでしか表示できません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no path: at character %2 it needs %3. </source>
        <translation>「%1」はパスではありません: %2 文字目には %3 が必要です。</translation>
    </message>
    <message>
        <source>The save has no dump #%1: it has %2, from #0. </source>
        <translation>セーブデータにダンプ #%1 はありません。ダンプは #0 から %2 個あります。</translation>
    </message>
    <message>
        <source>No dump of the save has a %1 object at its root. </source>
        <translation>ルートに %1 オブジェクトを持つダンプがセーブデータにありません。</translation>
    </message>
    <message>
        <source>That dump of the save cannot be read. </source>
        <translation>セーブデータのそのダンプは読み込めません。</translation>
    </message>
    <message>
        <source>Dump #%1 of the save cannot be read. </source>
        <translation>セーブデータのダンプ #%1 は読み込めません。</translation>
    </message>
    <message>
        <source>%1 is a link to nothing that was read. </source>
        <translation>%1 は読み込んだどの値も指さないリンクです。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; leads nowhere: %2. </source>
        <translation>「%1」の先には何もありません: %2。</translation>
    </message>
    <message>
        <source>%1 is %2, which has no instance variables</source>
        <translation>%1 はインスタンス変数を持たない %2 です</translation>
    </message>
    <message>
        <source>%1 (%2) has no %3</source>
        <translation>%1（%2）に %3 はありません</translation>
    </message>
    <message>
        <source>%1 is %2, not an Array</source>
        <translation>%1 は Array ではなく %2 です</translation>
    </message>
    <message>
        <source>%1 has %2 elements, from [0]</source>
        <translation>%1 の要素は [0] から %2 個です</translation>
    </message>
    <message>
        <source>%1 is %2, not a Hash</source>
        <translation>%1 は Hash ではなく %2 です</translation>
    </message>
    <message>
        <source>%1 has no key %2</source>
        <translation>%1 にキー %2 はありません</translation>
    </message>
    <message>
        <source>That value is cut short in a damaged dump; it is left as it is. </source>
        <translation>その値は壊れたダンプの中で途切れているため、そのままにしています。</translation>
    </message>
    <message>
        <source>That value is shared with another place of the save through a link; changing it would change that place too. Nothing was changed. </source>
        <translation>その値はリンクによってセーブデータの別の場所と共有されています。変更するとその場所も変わってしまいます。何も変更していません。</translation>
    </message>
    <message>
        <source>The value lies in %1 that is shared with another place of the save through a link; changing it would change that place too. Nothing was changed. </source>
        <translation>その値は、リンクによってセーブデータの別の場所と共有されている %1 の中にあります。変更するとその場所も変わってしまいます。何も変更していません。</translation>
    </message>
    <message>
        <source>Cannot write %1 over %2: whole numbers, true, false and nil go over one another, a float over a Float, text over a String. Nothing was changed. </source>
        <translation>%2 を %1 で上書きできません。整数・true・false・nil は互いに、小数は Float に、文字列は String にだけ上書きできます。何も変更していません。</translation>
    </message>
    <message>
        <source>The pages edit that value as a whole number; it keeps its kind. Nothing was changed. </source>
        <translation>その値はページで整数として編集するため、種類は変えられません。何も変更していません。</translation>
    </message>
    <message>
        <source>The pages edit that value as true, false or nil; it keeps its kind. Nothing was changed. </source>
        <translation>その値はページで true・false・nil として編集するため、種類は変えられません。何も変更していません。</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>レベル</translation>
    </message>
    <message>
        <source>Experience</source>
        <translation>経験値</translation>
    </message>
    <message>
        <source>Health</source>
        <translation>HP</translation>
    </message>
    <message>
        <source>Mana</source>
        <translation>MP</translation>
    </message>
    <message>
        <source>Health Plus</source>
        <translation>最大HP増加</translation>
    </message>
    <message>
        <source>Mana Plus</source>
        <translation>最大MP増加</translation>
    </message>
    <message>
        <source>Attack Plus</source>
        <translation>攻撃力増加</translation>
    </message>
    <message>
        <source>Strength Plus</source>
        <translation>腕力増加</translation>
    </message>
    <message>
        <source>Defense Plus</source>
        <translation>防御力増加</translation>
    </message>
    <message>
        <source>Dextery Plus</source>
        <translation>器用さ増加</translation>
    </message>
    <message>
        <source>Agility Plus</source>
        <translation>敏捷性増加</translation>
    </message>
    <message>
        <source>Spirit Plus</source>
        <translation>精神力増加</translation>
    </message>
    <message>
        <source>Intelligence Plus</source>
        <translation>魔力増加</translation>
    </message>
    <message>
        <source>The save names classes the game&apos;s Ruby cannot resolve (%1): the game cannot load it as it stands.</source>
        <translation>セーブデータに、ゲームの Ruby が解決できないクラス名（%1）があります。このままではゲームで読み込めません。</translation>
    </message>
    <message>
        <source>The save names classes the game&apos;s Ruby cannot resolve (%1 and %2 more): the game cannot load it as it stands.</source>
        <translation>セーブデータに、ゲームの Ruby が解決できないクラス名（%1 ほか %2 個）があります。このままではゲームで読み込めません。</translation>
    </message>
    <message>
        <source>Dump %1 holds %2 after %3 in dump %4: the game reads its objects in a fixed order and would not load this save as Quarlo shows it.</source>
        <translation>ダンプ %1 の %2 が、ダンプ %4 の %3 より後にあります。ゲームはオブジェクトを決まった順に読むため、このセーブデータを Quarlo の表示どおりには読み込めません。</translation>
    </message>
    <message>
        <source>The save holds no Game_Variables object, so it has no variables to show.</source>
        <translation>セーブデータに Game_Variables オブジェクトがないため、表示する変数はありません。</translation>
    </message>
    <message>
        <source>Game_Variables holds no whole @data, so no variables are shown.</source>
        <translation>Game_Variables に完全な @data がないため、変数は表示していません。</translation>
    </message>
    <message>
        <source>Game_Variables&apos; @data holds %1, not an array, so no variables are shown.</source>
        <translation>Game_Variables の @data が配列ではなく %1 のため、変数は表示していません。</translation>
    </message>
    <message>
        <source>The list stops at %1 of %2: the file is damaged there.</source>
        <translation>一覧は %2 個中 %1 で終わっています: ファイルがそこで壊れています。</translation>
    </message>
    <message>
        <source>The list stops at %1 of %2: that element is not nil, false or true.</source>
        <translation>一覧は %2 個中 %1 で終わっています: その要素が nil・false・true のどれでもありません。</translation>
    </message>
    <message>
        <source>The list stops at %1 of %2: the file ends there.</source>
        <translation>一覧は %2 個中 %1 で終わっています: ファイルがそこで終わっています。</translation>
    </message>
    <message>
        <source>The list stops at %1 %2 of %3: the file ends there.</source>
        <translation>一覧は %3 個中 %1 %2 で終わっています: ファイルがそこで終わっています。</translation>
    </message>
    <message>
        <source>The list stops at %1 %2 of %3: %4 is cut short by the end of the file.</source>
        <translation>一覧は %3 個中 %1 %2 で終わっています: %4 がファイルの終わりで途切れています。</translation>
    </message>
    <message>
        <source>The list stops at %1 %2 of %3: %4 is %5, not a whole number.</source>
        <translation>一覧は %3 個中 %1 %2 で終わっています: %4 が整数ではなく %5 です。</translation>
    </message>
    <message>
        <source>pair</source>
        <translation>ペア</translation>
    </message>
    <message>
        <source>skill</source>
        <translation>スキル</translation>
    </message>
    <message>
        <source>it</source>
        <translation>その値</translation>
    </message>
    <message>
        <source>its amount</source>
        <translation>個数</translation>
    </message>
    <message>
        <source>its id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>RPG::System has no %1; [%2] is left empty. </source>
        <translation>RPG::System に %1 がないため、[%2] は空のままです。</translation>
    </message>
    <message>
        <source>%1 %2: %3 is left out, as a settings line would give it back empty. </source>
        <translation>%1 %2: %3 は設定の行にすると空になってしまうため、省きました。</translation>
    </message>
    <message>
        <source>%1 %2: %3 is written as %4: a settings line holds no line break and no spaces at its ends. </source>
        <translation>%1 %2: %3 は %4 として書き込みました。設定の行には改行も、両端の空白も入れられません。</translation>
    </message>
    <message>
        <source>%1 %2 more names were cleaned the same way (ids %3). </source>
        <translation>%1 ほかに %2 個の名前を同じように整えました（ID %3）。</translation>
    </message>
    <message>
        <source>%1 1 name is not UTF-8 (ids %2); the bytes are kept, and Quarlo shows them as Windows-1252. </source>
        <translation>%1 1 個の名前が UTF-8 ではありません（ID %2）。バイトはそのまま残し、Quarlo では Windows-1252 として表示します。</translation>
    </message>
    <message>
        <source>%1 %2 names are not UTF-8 (ids %3); the bytes are kept, and Quarlo shows them as Windows-1252. </source>
        <translation>%1 %2 個の名前が UTF-8 ではありません（ID %3）。バイトはそのまま残し、Quarlo では Windows-1252 として表示します。</translation>
    </message>
    <message>
        <source>[Armors] %1 has no @kind from 0 to 3 (shield, helmet, body armor, accessory), so no slot filter lists it. </source>
        <translation>[Armors] %1 には 0～3 の @kind（盾・頭・身体・装飾品）がないため、どの部位のフィルターにも入れていません。</translation>
    </message>
    <message>
        <source>[Armors] %1 have no @kind from 0 to 3 (shield, helmet, body armor, accessory), so no slot filter lists them. </source>
        <translation>[Armors] %1 には 0～3 の @kind（盾・頭・身体・装飾品）がないため、どの部位のフィルターにも入れていません。</translation>
    </message>
    <message>
        <source>[Player] %1 also allows the armors %2 (%3 in all): a filter finds an id as text, and an id of four digits holds ids of three. </source>
        <translation>[Player] %1 では防具 %2（全 %3 個）も選べてしまいます。フィルターは ID を文字列として探すため、4 桁の ID には 3 桁の ID が含まれます。</translation>
    </message>
    <message>
        <source>[%1] %2 has no @name and is left out. </source>
        <translation>[%1] %2 には @name がないため、省きました。</translation>
    </message>
    <message>
        <source>[%1] %2 have no @name and are left out. </source>
        <translation>[%1] %2 には @name がないため、省きました。</translation>
    </message>
    <message>
        <source>No title found: RPG::System&apos;s @game_title is empty and Game.ini has no Title; [Game] Name is left empty. </source>
        <translation>タイトルが見つかりません: RPG::System の @game_title が空で、Game.ini にも Title がありません。[Game] Name は空のままです。</translation>
    </message>
    <message>
        <source>No title found: RPG::System&apos;s @game_title is empty and there is no Game.ini; [Game] Name is left empty. </source>
        <translation>タイトルが見つかりません: RPG::System の @game_title が空で、Game.ini もありません。[Game] Name は空のままです。</translation>
    </message>
    <message>
        <source>No title found: RPG::System has no @game_title and Game.ini has no Title; [Game] Name is left empty. </source>
        <translation>タイトルが見つかりません: RPG::System に @game_title がなく、Game.ini にも Title がありません。[Game] Name は空のままです。</translation>
    </message>
    <message>
        <source>No title found: RPG::System has no @game_title and there is no Game.ini; [Game] Name is left empty. </source>
        <translation>タイトルが見つかりません: RPG::System に @game_title がなく、Game.ini もありません。[Game] Name は空のままです。</translation>
    </message>
    <message>
        <source>[Game] Name: the title %1 is written as %2: a settings line holds no line break and no spaces at its ends. </source>
        <translation>[Game] Name: タイトル %1 は %2 として書き込みました。設定の行には改行も、両端の空白も入れられません。</translation>
    </message>
    <message>
        <source>The title is not UTF-8; the bytes are kept, and Quarlo shows them as Windows-1252. </source>
        <translation>タイトルが UTF-8 ではありません。バイトはそのまま残し、Quarlo では Windows-1252 として表示します。</translation>
    </message>
    <message>
        <source>a %1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>an %1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>a %1 object</source>
        <translation>%1 オブジェクト</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>数値</translation>
    </message>
    <message>
        <source>a float</source>
        <translation>浮動小数点数</translation>
    </message>
    <message>
        <source>a string</source>
        <translation>文字列</translation>
    </message>
    <message>
        <source>a symbol</source>
        <translation>シンボル</translation>
    </message>
    <message>
        <source>an array</source>
        <translation>配列</translation>
    </message>
    <message>
        <source>a hash</source>
        <translation>ハッシュ</translation>
    </message>
    <message>
        <source>a damaged value</source>
        <translation>壊れた値</translation>
    </message>
    <message>
        <source>an object of class %1</source>
        <translation>クラス %1 のオブジェクト</translation>
    </message>
    <message>
        <source>a value of type &apos;%1&apos;</source>
        <translation>型「%1」の値</translation>
    </message>
    <message>
        <source>a dump number after #</source>
        <translation># の後にダンプの番号</translation>
    </message>
    <message>
        <source>#N or the class of a dump&apos;s root object</source>
        <translation>#N、またはダンプのルートオブジェクトのクラス名</translation>
    </message>
    <message>
        <source>@ and an instance variable&apos;s name after the dot</source>
        <translation>ドットの後に @ とインスタンス変数の名前</translation>
    </message>
    <message>
        <source>an instance variable&apos;s name after .@</source>
        <translation>.@ の後にインスタンス変数の名前</translation>
    </message>
    <message>
        <source>an element number and ] after [</source>
        <translation>[ の後に要素の番号と ]</translation>
    </message>
    <message>
        <source>} after the key</source>
        <translation>キーの後に }</translation>
    </message>
    <message>
        <source>.@name, [N] or {KEY}</source>
        <translation>.@名前、[N]、または {キー}</translation>
    </message>
    <message>
        <source>= and the value to write</source>
        <translation>= と書き込む値</translation>
    </message>
    <message>
        <source>a float such as 1.5</source>
        <translation>1.5 のような小数</translation>
    </message>
    <message>
        <source>nothing more after the value</source>
        <translation>値の後には何も置かないこと</translation>
    </message>
    <message>
        <source>a key nested less deeply</source>
        <translation>もっと浅い入れ子のキー</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>整数</translation>
    </message>
    <message>
        <source>the closing &quot; of the text</source>
        <translation>文字列を閉じる &quot;</translation>
    </message>
    <message>
        <source>a character after \</source>
        <translation>\ の後に 1 文字</translation>
    </message>
    <message>
        <source>two hex digits after \x</source>
        <translation>\x の後に 16 進数 2 桁</translation>
    </message>
    <message>
        <source>\&quot;, \\ or \xHH</source>
        <translation>\&quot;、\\、または \xHH</translation>
    </message>
    <message>
        <source>a symbol&apos;s name after :</source>
        <translation>: の後にシンボルの名前</translation>
    </message>
    <message>
        <source>, or ] in the array</source>
        <translation>配列の中では , か ]</translation>
    </message>
    <message>
        <source>a key: a whole number, &quot;text&quot;, :symbol, true, false, nil or [...]</source>
        <translation>キー（整数、&quot;文字列&quot;、:シンボル、true、false、nil、または [...]）</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文字列</translation>
    </message>
    <message>
        <source>the data ends early</source>
        <translation>データが途中で終わっています</translation>
    </message>
    <message>
        <source>a negative length</source>
        <translation>長さが負の値です</translation>
    </message>
    <message>
        <source>a negative count</source>
        <translation>個数が負の値です</translation>
    </message>
    <message>
        <source>a symbol was expected</source>
        <translation>シンボルがあるべき所に別の値があります</translation>
    </message>
    <message>
        <source>a symbol link to no symbol</source>
        <translation>存在しないシンボルへのリンクです</translation>
    </message>
    <message>
        <source>an object link to no object</source>
        <translation>存在しないオブジェクトへのリンクです</translation>
    </message>
    <message>
        <source>no Marshal 4.8 dump starts here</source>
        <translation>ここから Marshal 4.8 のダンプが始まっていません</translation>
    </message>
    <message>
        <source>the dump ends before its old end</source>
        <translation>ダンプが元の終わりより前で終わっています</translation>
    </message>
    <message>
        <source>the dump lies outside the image</source>
        <translation>ダンプがデータの範囲の外にあります</translation>
    </message>
    <message>
        <source>the dumps no longer follow each other</source>
        <translation>ダンプがつながっていません</translation>
    </message>
    <message>
        <source>an unknown type byte 0x%1</source>
        <translation>不明な型のバイト 0x%1</translation>
    </message>
</context>
<context>
    <name>quarlo::AboutDialog</name>
    <message>
        <source>Quarlo %1
Save editor for
RPGXP and RPGVX games

(c) 2026 Quarlo team</source>
        <translation type="vanished">Quarlo %1
RPGXP・RPGVX ゲームの
セーブデータエディター

(c) 2026 Quarlo team</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>バージョン情報...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quarlo::ChangeModel</name>
    <message>
        <source>added</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>パス</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Old</source>
        <translation>変更前</translation>
    </message>
    <message>
        <source>New</source>
        <translation>変更後</translation>
    </message>
</context>
<context>
    <name>quarlo::CommandLine</name>
    <message>
        <source>Quarlo edits RPGXP and RPGVX saved games.</source>
        <translation>Quarlo は RPGXP と RPGVX のセーブデータを編集します。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>このヘルプを表示して終了する。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>バージョンを表示して終了する。</translation>
    </message>
    <message>
        <source>Show the window in LANGUAGE (%1) instead of the system&apos;s.</source>
        <translation>ウィンドウをシステムの言語ではなく LANGUAGE (%1) で表示する。</translation>
    </message>
    <message>
        <source>A save or settings file to open; a window already running opens it instead. Only the first file given is opened.</source>
        <translation>開くセーブファイルまたは設定ファイル。すでに動いているウィンドウがあれば、そちらで開く。開くのは最初に指定したファイルだけ。</translation>
    </message>
    <message>
        <source>Try &quot;quarlo --help&quot;.</source>
        <translation>「quarlo --help」を参照してください。</translation>
    </message>
    <message>
        <source>no translation for the language &quot;%1&quot;; there are: %2.</source>
        <translation>言語「%1」の翻訳はありません。あるのは %2 です。</translation>
    </message>
    <message>
        <source>only one file opens; &quot;%1&quot; is left out.</source>
        <translation>開くファイルは一つだけです。「%1」は開きません。</translation>
    </message>
</context>
<context>
    <name>quarlo::CompareWindow</name>
    <message>
        <source>Only its whole dumps were compared.</source>
        <translation>比較したのは、完全に読み込めたダンプだけです。</translation>
    </message>
    <message>
        <source>Differences</source>
        <translation>差分</translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation>絞り込み(&amp;F):</translation>
    </message>
    <message>
        <source>Text in any column</source>
        <translation>いずれかの列に含まれる文字列</translation>
    </message>
    <message>
        <source>Double-click a row, or press Enter, to show its value in the main window</source>
        <translation>行をダブルクリックするか Enter を押すと、その値をメインウィンドウに表示します</translation>
    </message>
    <message>
        <source>Old: %1, as open in the main window
New: %2</source>
        <translation>変更前: %1（メインウィンドウで開いているもの）
変更後: %2</translation>
    </message>
    <message>
        <source>Differences: %1 and %2</source>
        <translation>差分: %1 と %2</translation>
    </message>
    <message>
        <source>Comparing...</source>
        <translation>比較しています...</translation>
    </message>
    <message>
        <source>Nothing was compared.</source>
        <translation>何も比較していません。</translation>
    </message>
    <message>
        <source>The saves do not differ.</source>
        <translation>2 つのセーブデータに違いはありません。</translation>
    </message>
    <message>
        <source>1 difference.</source>
        <translation>差分は 1 件です。</translation>
    </message>
    <message>
        <source>%1 differences.</source>
        <translation>差分は %1 件です。</translation>
    </message>
    <message>
        <source>%1 of %2 differences shown.</source>
        <translation>差分 %2 件のうち %1 件を表示しています。</translation>
    </message>
    <message>
        <source>Old: %1, as it was opened or last saved
New: %2</source>
        <translation>変更前: %1（開いたとき、または最後に保存したときのもの）
変更後: %2</translation>
    </message>
</context>
<context>
    <name>quarlo::MainWindow</name>
    <message>
        <source>Ctrl+O	Open a save
Ctrl+S	Save
Ctrl+Shift+S, Ctrl+A	Save as
Ctrl+W, Ctrl+C	Close the save
Ctrl+Q, Ctrl+X	Exit
F5	Read the save from disk again
Ctrl+Z	Undo
Ctrl+Shift+Z, Ctrl+Y	Redo
Ctrl+L	Load settings
Ctrl+F5	Read the settings file again
Ctrl+1, Ctrl+2, Ctrl+3, Ctrl+4, Ctrl+5	Party, Player, Switch, Variables and Objects page
Space	Next value of the chosen switch
Ctrl+N, Ctrl+F, Ctrl+T	Set the chosen switch to None, False or True
F8	Take a switch snapshot
F9	Search for switches changed since the snapshot
Esc	Hide the changed switches
Up, Down	Step through a list; in Go to, step the number
Enter	Press the button beside a number box</source>
        <translation type="vanished">Ctrl+O	セーブデータを開く
Ctrl+S	上書き保存
Ctrl+Shift+S, Ctrl+A	名前を付けて保存
Ctrl+W, Ctrl+C	セーブデータを閉じる
Ctrl+Q, Ctrl+X	終了
F5	セーブデータをディスクから読み直す
Ctrl+Z	元に戻す
Ctrl+Shift+Z, Ctrl+Y	やり直す
Ctrl+L	設定の読み込み
Ctrl+F5	設定ファイルを読み直す
Ctrl+1, Ctrl+2, Ctrl+3, Ctrl+4, Ctrl+5	パーティー・プレイヤー・スイッチ・変数・オブジェクトページ
Space	選んだスイッチを次の値にする
Ctrl+N, Ctrl+F, Ctrl+T	選んだスイッチを None・False・True にする
F8	スイッチのスナップショットを取る
F9	スナップショットから変わったスイッチを探す
Esc	変わったスイッチの一覧を隠す
Up, Down	一覧を移動する（移動欄では番号を増減）
Enter	数値欄の横のボタンを押す</translation>
    </message>
    <message>
        <source>Initialization Files (*.ini)|*.ini</source>
        <translation>設定ファイル (*.ini)|*.ini</translation>
    </message>
    <message>
        <source>&amp;Party</source>
        <translation>パーティー(&amp;P)</translation>
    </message>
    <message>
        <source>P&amp;layer</source>
        <translation>プレイヤー(&amp;L)</translation>
    </message>
    <message>
        <source>S&amp;witch</source>
        <translation>スイッチ(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Variables</source>
        <translation>変数(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Objects</source>
        <translation>オブジェクト(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>開く(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>上書き保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>名前を付けて保存(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>やり直し(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation type="vanished">設定(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Load</source>
        <translation>読み込み(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Names from Game Folder...</source>
        <translation>ゲームフォルダーから名前を読み込む(&amp;N)...</translation>
    </message>
    <message>
        <source>&amp;Allow event items</source>
        <translation>イベントアイテムを許可(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Hide unnamed items</source>
        <translation>名前のないアイテムを隠す(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Game System</source>
        <translation type="vanished">ゲームシステム(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Save disabled</source>
        <translation>セーブ禁止(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Menu disabled</source>
        <translation>メニュー禁止(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Encounter disabled</source>
        <translation>エンカウント禁止(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Reset Saves</source>
        <translation>セーブ回数をリセット(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>キーボードショートカット(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>バージョン情報(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>None(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;False</source>
        <translation>False(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;True</source>
        <translation>True(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Create snapshot</source>
        <translation>スナップショットを取る(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Delete snapshot</source>
        <translation>スナップショットを削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Search for changes</source>
        <translation>変化を探す(&amp;S)</translation>
    </message>
    <message>
        <source> [damaged]</source>
        <translation> [破損]</translation>
    </message>
    <message>
        <source>Undone.</source>
        <translation>元に戻しました。</translation>
    </message>
    <message>
        <source>Redone.</source>
        <translation>やり直しました。</translation>
    </message>
    <message>
        <source> (holds another value)</source>
        <translation>（別の値が入っています）</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2。</translation>
    </message>
    <message>
        <source>on</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Save count reset to 0.</source>
        <translation>セーブ回数を 0 にリセットしました。</translation>
    </message>
    <message>
        <source>Quarlo</source>
        <translation type="vanished">Quarlo</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Settings loaded from %1.</source>
        <translation>%1 から設定を読み込みました。</translation>
    </message>
    <message>
        <source>Could not open %1.</source>
        <translation>%1 を開けませんでした。</translation>
    </message>
    <message>
        <source>No save is open.</source>
        <translation>セーブデータが開かれていません。</translation>
    </message>
    <message>
        <source>The Player page shows statistics not yet written with Change.</source>
        <translation>プレイヤーページに、まだ「変更」で書き込んでいない能力値があります。</translation>
    </message>
    <message>
        <source>Change writes them into the save; Discard drops them.</source>
        <translation>「変更」はセーブデータに書き込み、「破棄」は取り消します。</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>変更(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>破棄(&amp;D)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed on disk since it was opened or saved.</source>
        <translation>「%1」は、開いた後または保存した後にディスク上で変更されました。</translation>
    </message>
    <message>
        <source>Overwriting it keeps the file on disk as the backup. Reloading drops the edits made here.</source>
        <translation>上書きすると、ディスク上のファイルはバックアップとして残ります。読み直すと、ここでの編集は失われます。</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>上書き(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>読み直す(&amp;R)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer on disk: it was deleted or moved since it was opened.</source>
        <translation>「%1」はもうディスク上にありません。開いた後に削除または移動されました。</translation>
    </message>
    <message>
        <source>Saving writes it again, with the edits made here.</source>
        <translation>保存すると、ここでの編集を含めてもう一度書き込みます。</translation>
    </message>
    <message>
        <source>Save &amp;without a backup</source>
        <translation>バックアップなしで保存(&amp;W)</translation>
    </message>
    <message>
        <source>Nothing was written.</source>
        <translation>何も書き込んでいません。</translation>
    </message>
    <message>
        <source>Saved %1; the old file is kept as %2.</source>
        <translation>%1 を保存しました。元のファイルは %2 として残しています。</translation>
    </message>
    <message>
        <source>Saved %1 without a backup.</source>
        <translation>%1 をバックアップなしで保存しました。</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>設定の読み込み</translation>
    </message>
    <message>
        <source>Game</source>
        <translation type="vanished">Game</translation>
    </message>
    <message>
        <source>Names from Game Folder</source>
        <translation>ゲームフォルダーから名前を読み込む</translation>
    </message>
    <message>
        <source>No names were read.</source>
        <translation>名前を読み込めませんでした。</translation>
    </message>
    <message>
        <source>Save names as</source>
        <translation>名前の保存先</translation>
    </message>
    <message>
        <source>Names of %1 written to %2 and loaded.</source>
        <translation>%1 の名前を %2 に書き込み、読み込みました。</translation>
    </message>
    <message>
        <source>the game</source>
        <translation>ゲーム</translation>
    </message>
    <message>
        <source>Notes on the names read:
</source>
        <translation>読み込んだ名前についての注意:
</translation>
    </message>
    <message>
        <source>RPGXP</source>
        <translation type="vanished">RPGXP</translation>
    </message>
    <message>
        <source>RPGVX</source>
        <translation type="vanished">RPGVX</translation>
    </message>
    <message>
        <source>%1, %2 bytes%3%4</source>
        <translation>%1、%2 バイト%3%4</translation>
    </message>
    <message>
        <source>, damaged</source>
        <translation>、破損</translation>
    </message>
    <message>
        <source>, 1 warning</source>
        <translation>、警告 1 件</translation>
    </message>
    <message>
        <source>, %1 warnings</source>
        <translation>、警告 %1 件</translation>
    </message>
    <message>
        <source>Opened %1: %2 save, %3 bytes.</source>
        <translation>%1 を開きました: %2 のセーブデータ、%3 バイト。</translation>
    </message>
    <message>
        <source> Damaged: it cannot be saved.</source>
        <translation> 破損しているため保存できません。</translation>
    </message>
    <message>
        <source>Set Gold</source>
        <translation>ゴールドの設定</translation>
    </message>
    <message>
        <source>Add Item</source>
        <translation>アイテムの追加</translation>
    </message>
    <message>
        <source>Set Item</source>
        <translation>アイテムの設定</translation>
    </message>
    <message>
        <source>Set Switch</source>
        <translation>スイッチの設定</translation>
    </message>
    <message>
        <source>Set Variable</source>
        <translation>変数の設定</translation>
    </message>
    <message>
        <source>Change Statistics</source>
        <translation>能力値の変更</translation>
    </message>
    <message>
        <source>Change Equipment</source>
        <translation>装備の変更</translation>
    </message>
    <message>
        <source>Add Skill</source>
        <translation>スキルの追加</translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation>値の設定</translation>
    </message>
    <message>
        <source>Set Save Disabled</source>
        <translation>セーブ禁止の設定</translation>
    </message>
    <message>
        <source>Set Menu Disabled</source>
        <translation>メニュー禁止の設定</translation>
    </message>
    <message>
        <source>Set Encounter Disabled</source>
        <translation>エンカウント禁止の設定</translation>
    </message>
    <message>
        <source>Reset Saves</source>
        <translation>セーブ回数のリセット</translation>
    </message>
    <message>
        <source>Read the file again as the other program wrote it</source>
        <translation>別のプログラムが書き込んだとおりにファイルを読み直します</translation>
    </message>
    <message>
        <source>Show changes</source>
        <translation>変更点を表示</translation>
    </message>
    <message>
        <source>Compare the save shown here with the file on disk</source>
        <translation type="vanished">ここに表示しているセーブデータを、ディスク上のファイルと比較します</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>このまま続ける</translation>
    </message>
    <message>
        <source>Go on with the save shown here; saving asks before it overwrites the file</source>
        <translation>ここに表示しているセーブデータで続けます。保存するときは、ファイルを上書きする前に確認します</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>最近使ったファイル(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>一覧をクリア(&amp;C)</translation>
    </message>
    <message>
        <source>Compare &amp;With...</source>
        <translation>別のファイルと比較(&amp;W)...</translation>
    </message>
    <message>
        <source>Settin&amp;gs</source>
        <translation>設定(&amp;G)</translation>
    </message>
    <message>
        <source>Game S&amp;ystem</source>
        <translation>ゲームシステム(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>%1を元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>%1をやり直す(&amp;R)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has unsaved edits, but it is damaged and cannot be saved.</source>
        <translation>「%1」には保存していない編集がありますが、破損しているため保存できません。</translation>
    </message>
    <message>
        <source>Discard drops the edits made here; Cancel keeps the save open.</source>
        <translation>「破棄」はここでの編集を捨て、「キャンセル」はセーブデータを開いたままにします。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a save or a settings file.</source>
        <translation>「%1」はフォルダーです。セーブデータでも設定ファイルでもありません。</translation>
    </message>
    <message>
        <source>%1 opens once the dialog is closed.</source>
        <translation>ダイアログを閉じると %1 を開きます。</translation>
    </message>
    <message>
        <source>Opened %1: one of the game&apos;s data files (%2 objects), not a saved game; the Objects page shows its values.</source>
        <translation>%1 を開きました: セーブデータではなく、ゲームのデータファイル（%2 オブジェクト）です。値はオブジェクトページに表示します。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer there; it was taken off the recent files.</source>
        <translation>「%1」はもうありません。最近使ったファイルの一覧から外しました。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed on disk by another program.</source>
        <translation>「%1」はディスク上で別のプログラムによって変更されました。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer on disk: it was deleted or moved. Saving writes it again.</source>
        <translation>「%1」はもうディスク上にありません。削除または移動されました。保存するともう一度書き込みます。</translation>
    </message>
    <message>
        <source>Open a save</source>
        <translation>セーブデータを開く</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>上書き保存</translation>
    </message>
    <message>
        <source>Close the save</source>
        <translation>セーブデータを閉じる</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Read the save from disk again</source>
        <translation>セーブデータをディスクから読み直す</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直す</translation>
    </message>
    <message>
        <source>Read the settings file again</source>
        <translation>設定ファイルを読み直す</translation>
    </message>
    <message>
        <source>Party page</source>
        <translation>パーティーページ</translation>
    </message>
    <message>
        <source>Player page</source>
        <translation>プレイヤーページ</translation>
    </message>
    <message>
        <source>Switch page</source>
        <translation>スイッチページ</translation>
    </message>
    <message>
        <source>Variables page</source>
        <translation>変数ページ</translation>
    </message>
    <message>
        <source>Objects page</source>
        <translation>オブジェクトページ</translation>
    </message>
    <message>
        <source>Next value of the chosen switch</source>
        <translation>選んだスイッチを次の値にする</translation>
    </message>
    <message>
        <source>Set the chosen switch to None</source>
        <translation>選んだスイッチを None にする</translation>
    </message>
    <message>
        <source>Set the chosen switch to False</source>
        <translation>選んだスイッチを False にする</translation>
    </message>
    <message>
        <source>Set the chosen switch to True</source>
        <translation>選んだスイッチを True にする</translation>
    </message>
    <message>
        <source>Take a switch snapshot</source>
        <translation>スイッチのスナップショットを取る</translation>
    </message>
    <message>
        <source>Search for switches changed since the snapshot</source>
        <translation>スナップショットから変わったスイッチを探す</translation>
    </message>
    <message>
        <source>Hide the changed switches</source>
        <translation>変わったスイッチの一覧を隠す</translation>
    </message>
    <message>
        <source>Step through a list; in Go to, step the number</source>
        <translation>一覧を移動する（移動欄では番号を増減）</translation>
    </message>
    <message>
        <source>Press the button beside a number box</source>
        <translation>数値欄の横のボタンを押す</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>キーボードショートカット</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>キー</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>キーボードショートカット</translation>
    </message>
    <message>
        <source>Compare with</source>
        <translation>比較するファイル</translation>
    </message>
    <message>
        <source>No save is open to compare.</source>
        <translation>比較するセーブデータが開かれていません。</translation>
    </message>
    <message>
        <source>Nothing was compared.</source>
        <translation>何も比較していません。</translation>
    </message>
    <message>
        <source>The saves do not differ.</source>
        <translation>2 つのセーブデータに違いはありません。</translation>
    </message>
    <message>
        <source>1 difference found.</source>
        <translation>差分が 1 件見つかりました。</translation>
    </message>
    <message>
        <source>%1 differences found.</source>
        <translation>差分が %1 件見つかりました。</translation>
    </message>
    <message>
        <source>the open save</source>
        <translation>開いているセーブデータ</translation>
    </message>
    <message>
        <source>Comparing with %1...</source>
        <translation>%1 と比較しています...</translation>
    </message>
    <message>
        <source>Only the other save has that value.</source>
        <translation>その値はもう一方のセーブデータにしかありません。</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>「%1」：%2</translation>
    </message>
    <message>
        <source>Compare the save as it was opened or last saved with the file on disk</source>
        <translation>開いたとき、または最後に保存したときのセーブデータを、ディスク上のファイルと比較します</translation>
    </message>
</context>
<context>
    <name>quarlo::ObjectModel</name>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>型</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>Game name</source>
        <translation>ゲーム内の名前</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>オフセット</translation>
    </message>
</context>
<context>
    <name>quarlo::ObjectsPage</name>
    <message>
        <source>A path, e.g. Game_Party.@gold</source>
        <translation>パス（例: Game_Party.@gold）</translation>
    </message>
    <message>
        <source>The chosen value&apos;s path; type one and press Enter to go there</source>
        <translation>選んだ値のパス。入力して Enter を押すとそこへ移動します</translation>
    </message>
    <message>
        <source>Go &amp;to</source>
        <translation>移動(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>Copies the chosen value&apos;s path</source>
        <translation>選んだ値のパスをコピーします</translation>
    </message>
    <message>
        <source>Text to find in names and values</source>
        <translation>名前と値から探す文字列</translation>
    </message>
    <message>
        <source>Fi&amp;nd</source>
        <translation>検索(&amp;N)</translation>
    </message>
    <message>
        <source>Ne&amp;xt</source>
        <translation>次へ(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Value:</source>
        <translation>値(&amp;V):</translation>
    </message>
    <message>
        <source>&amp;Set</source>
        <translation>設定(&amp;S)</translation>
    </message>
    <message>
        <source>No path leads to that value: a key on the way is no literal.</source>
        <translation>その値へのパスはありません。途中のキーがリテラルではありません。</translation>
    </message>
    <message>
        <source>Copied %1.</source>
        <translation>%1 をコピーしました。</translation>
    </message>
    <message>
        <source>%1 dumps in the save.</source>
        <translation>セーブデータのダンプは %1 個です。</translation>
    </message>
    <message>
        <source>a link to %1</source>
        <translation>%1 へのリンク</translation>
    </message>
    <message>
        <source>text that is not UTF-8</source>
        <translation>UTF-8 ではない文字列</translation>
    </message>
    <message>
        <source>a %1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 holds %2: it is shown, not written.</source>
        <translation>%1 には %2 が入っています。表示のみで、書き込みはできません。</translation>
    </message>
    <message>
        <source>%1 set to %2.</source>
        <translation>%1 を %2 にしました。</translation>
    </message>
    <message>
        <source> The same object is also seen at %1.</source>
        <translation> 同じオブジェクトは %1 にもあります。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not in the save.</source>
        <translation>「%1」はセーブデータにありません。</translation>
    </message>
    <message>
        <source>Found from the start again.</source>
        <translation>先頭から検索し直しました。</translation>
    </message>
    <message>
        <source>Path of the chosen value</source>
        <translation>選んだ値のパス</translation>
    </message>
    <message>
        <source>Every value of the save</source>
        <translation>セーブデータのすべての値</translation>
    </message>
    <message>
        <source>New value of the chosen row</source>
        <translation>選んだ行の新しい値</translation>
    </message>
</context>
<context>
    <name>quarlo::PartyPage</name>
    <message>
        <source>Set G&amp;old</source>
        <translation>ゴールドを設定(&amp;O)</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>アイテム</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>個数</translation>
    </message>
    <message>
        <source>Mi&amp;n/Max</source>
        <translation>最小/最大(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Add Item</source>
        <translation>アイテムを追加(&amp;A)</translation>
    </message>
    <message>
        <source>Min/Ma&amp;x</source>
        <translation>最小/最大(&amp;X)</translation>
    </message>
    <message>
        <source>Set &amp;Item</source>
        <translation>アイテムを設定(&amp;I)</translation>
    </message>
    <message>
        <source>Switch the amount to add between 1 and 99</source>
        <translation>追加する個数を 1 と 99 で切り替えます</translation>
    </message>
    <message>
        <source>Switch the amount to set between 0 and 99</source>
        <translation>設定する個数を 0 と 99 で切り替えます</translation>
    </message>
    <message>
        <source>Entries in the list</source>
        <translation>一覧の項目数</translation>
    </message>
    <message>
        <source>Armors</source>
        <translation>防具</translation>
    </message>
    <message>
        <source>Weapons</source>
        <translation>武器</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>アイテム</translation>
    </message>
    <message>
        <source>%1: %2 in the list.</source>
        <translation>%1: 一覧に %2 個。</translation>
    </message>
    <message>
        <source>Gold set to %1.</source>
        <translation>ゴールドを %1 にしました。</translation>
    </message>
    <message>
        <source>Added %1 × %2.</source>
        <translation>%2 を %1 個追加しました。</translation>
    </message>
    <message>
        <source>%1 set to %2.</source>
        <translation>%1 を %2 個にしました。</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>ゴールド</translation>
    </message>
    <message>
        <source>Inventory</source>
        <translation>所持品</translation>
    </message>
    <message>
        <source>Inventory items</source>
        <translation>所持品の一覧</translation>
    </message>
    <message>
        <source>Item to add</source>
        <translation>追加するアイテム</translation>
    </message>
    <message>
        <source>Amount to add</source>
        <translation>追加する個数</translation>
    </message>
    <message>
        <source>Chosen item</source>
        <translation>選んだアイテム</translation>
    </message>
    <message>
        <source>Amount to set</source>
        <translation>設定する個数</translation>
    </message>
    <message>
        <source>Inventory:</source>
        <translation>所持品:</translation>
    </message>
    <message>
        <source>Add:</source>
        <translation>追加:</translation>
    </message>
</context>
<context>
    <name>quarlo::PlayerPage</name>
    <message>
        <source>Weapon:</source>
        <translation>武器:</translation>
    </message>
    <message>
        <source>Shield:</source>
        <translation>盾:</translation>
    </message>
    <message>
        <source>Helmet:</source>
        <translation>頭:</translation>
    </message>
    <message>
        <source>Armor:</source>
        <translation>身体:</translation>
    </message>
    <message>
        <source>Accessory:</source>
        <translation>装飾品:</translation>
    </message>
    <message>
        <source>Skill</source>
        <translation>スキル</translation>
    </message>
    <message>
        <source>Add S&amp;kill</source>
        <translation>スキルを追加(&amp;K)</translation>
    </message>
    <message>
        <source>&amp;Actor:</source>
        <translation>アクター(&amp;A):</translation>
    </message>
    <message>
        <source>Every actor the save stores, by id</source>
        <translation>セーブデータにいるすべてのアクター（ID 順）</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>破棄(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>変更(&amp;C)</translation>
    </message>
    <message>
        <source>The chosen statistic&apos;s new value; hold an arrow to step faster</source>
        <translation>選んだ能力値の新しい値。矢印を押し続けると速く変わります</translation>
    </message>
    <message>
        <source>The chosen statistic&apos;s new value, typed</source>
        <translation>選んだ能力値の新しい値（入力）</translation>
    </message>
    <message>
        <source>Statistics written.</source>
        <translation>能力値を書き込みました。</translation>
    </message>
    <message>
        <source>Actor %1 chosen.</source>
        <translation>アクター %1 を選びました。</translation>
    </message>
    <message>
        <source>nothing.</source>
        <translation>なし。</translation>
    </message>
    <message>
        <source>Skill %1 added.</source>
        <translation>スキル %1 を追加しました。</translation>
    </message>
    <message>
        <source>#%1</source>
        <translation type="vanished">#%1</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation type="vanished">%1 %2</translation>
    </message>
    <message>
        <source>Actor&apos;s name, class and level</source>
        <translation>アクターの名前・職業・レベル</translation>
    </message>
    <message>
        <source>Weapon</source>
        <translation>武器</translation>
    </message>
    <message>
        <source>Shield</source>
        <translation>盾</translation>
    </message>
    <message>
        <source>Helmet</source>
        <translation>頭</translation>
    </message>
    <message>
        <source>Armor</source>
        <translation>身体</translation>
    </message>
    <message>
        <source>Accessory</source>
        <translation>装飾品</translation>
    </message>
    <message>
        <source>Skills</source>
        <translation>スキル</translation>
    </message>
    <message>
        <source>Skill to add</source>
        <translation>追加するスキル</translation>
    </message>
    <message>
        <source>Actor</source>
        <translation>アクター</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>能力値</translation>
    </message>
    <message>
        <source>New value of the chosen statistic</source>
        <translation>選んだ能力値の新しい値</translation>
    </message>
    <message>
        <source>New value of the chosen statistic, typed</source>
        <translation>選んだ能力値の新しい値（入力）</translation>
    </message>
    <message>
        <source>Add:</source>
        <translation>追加:</translation>
    </message>
</context>
<context>
    <name>quarlo::QtUiHost</name>
    <message>
        <source>Quarlo</source>
        <translation type="vanished">Quarlo</translation>
    </message>
    <message>
        <source>%1 does not exist.
Do you want to create it?</source>
        <translation type="vanished">%1 はありません。
作成しますか?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has unsaved edits.</source>
        <translation type="vanished">「%1」には保存していない編集があります。</translation>
    </message>
    <message>
        <source>Save them before it is closed?</source>
        <translation type="vanished">閉じる前に保存しますか?</translation>
    </message>
</context>
<context>
    <name>quarlo::SnapshotWindow</name>
    <message>
        <source>Changed switches</source>
        <translation>変わったスイッチ</translation>
    </message>
</context>
<context>
    <name>quarlo::SwitchPage</name>
    <message>
        <source>Go &amp;to...</source>
        <translation>移動(&amp;T)...</translation>
    </message>
    <message>
        <source>Fi&amp;nd</source>
        <translation>検索(&amp;N)</translation>
    </message>
    <message>
        <source>Ne&amp;xt</source>
        <translation>次へ(&amp;X)</translation>
    </message>
    <message>
        <source>Switch snapshots: take one (F8), then search for what changed (F9)</source>
        <translation>スイッチのスナップショット: 取ってから（F8）、変わったものを探します（F9）</translation>
    </message>
    <message>
        <source>A switch number; Up and Down step it</source>
        <translation>スイッチ番号。Up と Down で増減します</translation>
    </message>
    <message>
        <source>Text to find in the switch names</source>
        <translation>スイッチ名から探す文字列</translation>
    </message>
    <message>
        <source>%1 switches in the list.</source>
        <translation>一覧のスイッチは %1 個です。</translation>
    </message>
    <message>
        <source>Switch %1 set to %2.</source>
        <translation>スイッチ %1 を %2 にしました。</translation>
    </message>
    <message>
        <source>Snapshot taken of %1 switches.</source>
        <translation>%1 個のスイッチのスナップショットを取りました。</translation>
    </message>
    <message>
        <source>%1 switches changed since the snapshot.</source>
        <translation>スナップショットから %1 個のスイッチが変わりました。</translation>
    </message>
    <message>
        <source>Nothing has changed... </source>
        <translation>何も変わっていません... </translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Switch number to go to</source>
        <translation>移動先のスイッチ番号</translation>
    </message>
    <message>
        <source>Switch snapshots</source>
        <translation>スイッチのスナップショット</translation>
    </message>
    <message>
        <source>Switches</source>
        <translation>スイッチ</translation>
    </message>
</context>
<context>
    <name>quarlo::UiHost</name>
    <message>
        <source>%1 does not exist.
Do you want to create it?</source>
        <translation>%1 はありません。
作成しますか?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has unsaved edits.</source>
        <translation>「%1」には保存していない編集があります。</translation>
    </message>
    <message>
        <source>Save them before it is closed?</source>
        <translation>閉じる前に保存しますか?</translation>
    </message>
    <message>
        <source>RPGXP/RPGVX Data</source>
        <translation>RPGXP/RPGVX データ</translation>
    </message>
    <message>
        <source>RPGXP/RPGVX Data Backup</source>
        <translation>RPGXP/RPGVX データのバックアップ</translation>
    </message>
    <message>
        <source>RPGXP Data</source>
        <translation>RPGXP データ</translation>
    </message>
    <message>
        <source>RPGVX Data</source>
        <translation>RPGVX データ</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>すべてのファイル</translation>
    </message>
</context>
<context>
    <name>quarlo::VariableModel</name>
    <message>
        <source>Variable</source>
        <translation>変数</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>型</translation>
    </message>
</context>
<context>
    <name>quarlo::VariablePage</name>
    <message>
        <source>A variable number; Up and Down step it</source>
        <translation>変数番号。Up と Down で増減します</translation>
    </message>
    <message>
        <source>Go &amp;to...</source>
        <translation>移動(&amp;T)...</translation>
    </message>
    <message>
        <source>Text to find in the variable names</source>
        <translation>変数名から探す文字列</translation>
    </message>
    <message>
        <source>Fi&amp;nd</source>
        <translation>検索(&amp;N)</translation>
    </message>
    <message>
        <source>Ne&amp;xt</source>
        <translation>次へ(&amp;X)</translation>
    </message>
    <message>
        <source>Variable</source>
        <translation type="vanished">変数</translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="vanished">値</translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="vanished">型</translation>
    </message>
    <message>
        <source>&amp;Value:</source>
        <translation>値(&amp;V):</translation>
    </message>
    <message>
        <source>A whole number from -1073741824 to 1073741823</source>
        <translation>-1073741824 から 1073741823 までの整数</translation>
    </message>
    <message>
        <source>&amp;Set</source>
        <translation>設定(&amp;S)</translation>
    </message>
    <message>
        <source>%1 variables in the list.</source>
        <translation>一覧の変数は %1 個です。</translation>
    </message>
    <message>
        <source>Variable %1 holds a %2: it is shown, not written.</source>
        <translation>変数 %1 には %2 が入っています。表示のみで、書き込みはできません。</translation>
    </message>
    <message>
        <source>Variable %1 set to %2.</source>
        <translation>変数 %1 を %2 にしました。</translation>
    </message>
    <message>
        <source>Variable number to go to</source>
        <translation>移動先の変数番号</translation>
    </message>
    <message>
        <source>Variables</source>
        <translation>変数</translation>
    </message>
    <message>
        <source>New value of the chosen variable</source>
        <translation>選んだ変数の新しい値</translation>
    </message>
</context>
</TS>
