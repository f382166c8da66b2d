<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The standard dialogs and buttons of Qt in Icelandic, made for Glimra (Qt ships no
     Icelandic translation). Compiled at build time with lrelease. -->
<TS version="2.1" language="is_IS">
  <context>
    <name>QPlatformTheme</name>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>&amp;No</source>
      <translation>&amp;Nei</translation>
    </message>
    <message>
      <source>&amp;Yes</source>
      <translation>&amp;Já</translation>
    </message>
    <message>
      <source>Help</source>
      <translation>Hjálp</translation>
    </message>
    <message>
      <source>Open</source>
      <translation>Opna</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>Vista</translation>
    </message>
    <message>
      <source>Abort</source>
      <translation>Stöðva</translation>
    </message>
    <message>
      <source>Apply</source>
      <translation>Virkja</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Loka</translation>
    </message>
    <message>
      <source>Reset</source>
      <translation>Frumstilla</translation>
    </message>
    <message>
      <source>Retry</source>
      <translation>Reyna aftur</translation>
    </message>
    <message>
      <source>Restore Defaults</source>
      <translation>Sjálfgefin gildi</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Hætta við</translation>
    </message>
    <message>
      <source>Ignore</source>
      <translation>Hunsa</translation>
    </message>
    <message>
      <source>N&amp;o to All</source>
      <translation>N&amp;ei við öllu</translation>
    </message>
    <message>
      <source>Save All</source>
      <translation>Vista allt</translation>
    </message>
    <message>
      <source>Discard</source>
      <translation>Henda</translation>
    </message>
    <message>
      <source>Yes to &amp;All</source>
      <translation>Já við &amp;öllu</translation>
    </message>
  </context>
  <context>
    <name>QGnomeTheme</name>
    <message>
      <source>&amp;OK</source>
      <translation>&amp;OK</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>&amp;Vista</translation>
    </message>
    <message>
      <source>&amp;Close</source>
      <translation>&amp;Loka</translation>
    </message>
    <message>
      <source>Close without Saving</source>
      <translation>Loka án þess að vista</translation>
    </message>
    <message>
      <source>&amp;Cancel</source>
      <translation>&amp;Hætta við</translation>
    </message>
  </context>
  <context>
    <name>QMessageBox</name>
    <message>
      <source>Show Details...</source>
      <translation>Sýna nánar...</translation>
    </message>
    <message>
      <source>Hide Details...</source>
      <translation>Fela nánar...</translation>
    </message>
    <message>
      <source>About Qt</source>
      <translation>Um Qt</translation>
    </message>
    <message>
      <source>&lt;h3&gt;About Qt&lt;/h3&gt;&lt;p&gt;This program uses Qt version %1.&lt;/p&gt;</source>
      <translation>&lt;h3&gt;Um Qt&lt;/h3&gt;&lt;p&gt;Þetta forrit notar Qt, útgáfu %1.&lt;/p&gt;</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Help</source>
      <translation>Hjálp</translation>
    </message>
  </context>
  <context>
    <name>QDialogButtonBox</name>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
  </context>
  <context>
    <name>QDialog</name>
    <message>
      <source>What's This?</source>
      <translation>Hvað er þetta?</translation>
    </message>
  </context>
  <context>
    <name>QInputDialog</name>
    <message>
      <source>Enter a value:</source>
      <translation>Sláðu inn gildi:</translation>
    </message>
  </context>
  <context>
    <name>QProgressDialog</name>
    <message>
      <source>Cancel</source>
      <translation>Hætta við</translation>
    </message>
  </context>
  <context>
    <name>QFontDialog</name>
    <message>
      <source>&amp;Font</source>
      <translation>&amp;Letur</translation>
    </message>
    <message>
      <source>&amp;Size</source>
      <translation>&amp;Stærð</translation>
    </message>
    <message>
      <source>Sample</source>
      <translation>Sýnishorn</translation>
    </message>
    <message>
      <source>Font st&amp;yle</source>
      <translation>Leturs&amp;tíll</translation>
    </message>
    <message>
      <source>Wr&amp;iting System</source>
      <translation>&amp;Ritkerfi</translation>
    </message>
    <message>
      <source>Select Font</source>
      <translation>Veldu letur</translation>
    </message>
    <message>
      <source>&amp;Underline</source>
      <translation>&amp;Undirstrikað</translation>
    </message>
    <message>
      <source>Effects</source>
      <translation>Áhrif</translation>
    </message>
    <message>
      <source>Stri&amp;keout</source>
      <translation>&amp;Yfirstrikað</translation>
    </message>
  </context>
  <context>
    <name>QColorDialog</name>
    <message>
      <source>&amp;Red:</source>
      <translation>&amp;Rauður:</translation>
    </message>
    <message>
      <source>&amp;Sat:</source>
      <translation>&amp;Mettun:</translation>
    </message>
    <message>
      <source>&amp;Val:</source>
      <translation>B&amp;irta:</translation>
    </message>
    <message>
      <source>Hu&amp;e:</source>
      <translation>&amp;Litblær:</translation>
    </message>
    <message>
      <source>&amp;HTML:</source>
      <translation>&amp;HTML:</translation>
    </message>
    <message>
      <source>Select Color</source>
      <translation>Veldu lit</translation>
    </message>
    <message>
      <source>&amp;Add to Custom Colors</source>
      <translation>Bæta &amp;við sérvalda liti</translation>
    </message>
    <message>
      <source>Bl&amp;ue:</source>
      <translation>Bl&amp;ár:</translation>
    </message>
    <message>
      <source>&amp;Pick Screen Color</source>
      <translation>&amp;Taka lit af skjánum</translation>
    </message>
    <message>
      <source>Cursor at %1, %2
Press ESC to cancel</source>
      <translation>Bendill á %1, %2
Ýttu á Esc til að hætta við</translation>
    </message>
    <message>
      <source>&amp;Green:</source>
      <translation>&amp;Grænn:</translation>
    </message>
    <message>
      <source>&amp;Basic colors</source>
      <translation>Gru&amp;nnlitir</translation>
    </message>
    <message>
      <source>&amp;Custom colors</source>
      <translation>&amp;Sérvaldir litir</translation>
    </message>
    <message>
      <source>A&amp;lpha channel:</source>
      <translation>&amp;Alfa-rás:</translation>
    </message>
  </context>
  <context>
    <name>QFileSystemModel</name>
    <message>
      <source>Kind</source>
      <translation>Tegund</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>Nafn</translation>
    </message>
    <message>
      <source>Size</source>
      <translation>Stærð</translation>
    </message>
    <message>
      <source>Type</source>
      <translation>Tegund</translation>
    </message>
    <message>
      <source>My Computer</source>
      <translation>Tölvan mín</translation>
    </message>
    <message>
      <source>Computer</source>
      <translation>Tölva</translation>
    </message>
    <message>
      <source>Invalid filename</source>
      <translation>Ógilt skráarheiti</translation>
    </message>
    <message>
      <source>&lt;b&gt;The name "%1" cannot be used.&lt;/b&gt;&lt;p&gt;Try using another name, with fewer characters or no punctuation marks.</source>
      <translation>&lt;b&gt;Ekki er hægt að nota heitið „%1“.&lt;/b&gt;&lt;p&gt;Reyndu annað heiti, styttra eða án greinarmerkja.</translation>
    </message>
    <message>
      <source>&lt;b&gt;The name "%1" can not be used.&lt;/b&gt;&lt;p&gt;Try using another name, with fewer characters or no punctuations marks.</source>
      <translation>&lt;b&gt;Ekki er hægt að nota heitið „%1“.&lt;/b&gt;&lt;p&gt;Reyndu annað heiti, styttra eða án greinarmerkja.</translation>
    </message>
    <message>
      <source>Date Modified</source>
      <translation>Breytt</translation>
    </message>
    <message>
      <source>%1 GB</source>
      <translation>%1 GB</translation>
    </message>
    <message>
      <source>%1 KB</source>
      <translation>%1 KB</translation>
    </message>
    <message>
      <source>%1 MB</source>
      <translation>%1 MB</translation>
    </message>
    <message>
      <source>%1 TB</source>
      <translation>%1 TB</translation>
    </message>
    <message>
      <source>%1 bytes</source>
      <translation>%1 bæti</translation>
    </message>
    <message>
      <source>%1 byte(s)</source>
      <translation>%1 bæti</translation>
    </message>
  </context>
  <context>
    <name>QFileDialog</name>
    <message>
      <source>Back</source>
      <translation>Til baka</translation>
    </message>
    <message>
      <source>File</source>
      <translation>Skrá</translation>
    </message>
    <message>
      <source>Open</source>
      <translation>Opna</translation>
    </message>
    <message>
      <source>&amp;Open</source>
      <translation>&amp;Opna</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>&amp;Vista</translation>
    </message>
    <message>
      <source>Alias</source>
      <translation>Samnefni</translation>
    </message>
    <message>
      <source>Drive</source>
      <translation>Drif</translation>
    </message>
    <message>
      <source>Files</source>
      <translation>Skrár</translation>
    </message>
    <message>
      <source>Show </source>
      <translation>Sýna </translation>
    </message>
    <message>
      <source>'%1' is write protected.
Do you want to delete it anyway?</source>
      <translation>„%1“ er skrifvarin.
Viltu samt eyða henni?</translation>
    </message>
    <message>
      <source>Are you sure you want to delete '%1'?</source>
      <translation>Viltu örugglega eyða „%1“?</translation>
    </message>
    <message>
      <source>List of places and bookmarks</source>
      <translation>Listi yfir staði og bókamerki</translation>
    </message>
    <message>
      <source>File &amp;name:</source>
      <translation>Skráar&amp;heiti:</translation>
    </message>
    <message>
      <source>Alt+Left</source>
      <translation>Alt+Left</translation>
    </message>
    <message>
      <source>Alt+Up</source>
      <translation>Alt+Up</translation>
    </message>
    <message>
      <source>Alt+Right</source>
      <translation>Alt+Right</translation>
    </message>
    <message>
      <source>File Folder</source>
      <translation>Mappa</translation>
    </message>
    <message>
      <source>Delete</source>
      <translation>Eyða</translation>
    </message>
    <message>
      <source>New Folder</source>
      <translation>Ný mappa</translation>
    </message>
    <message>
      <source>Folder</source>
      <translation>Mappa</translation>
    </message>
    <message>
      <source>Parent Directory</source>
      <translation>Mappa ofar</translation>
    </message>
    <message>
      <source>&amp;New Folder</source>
      <translation>&amp;Ný mappa</translation>
    </message>
    <message>
      <source>Remove</source>
      <translation>Fjarlægja</translation>
    </message>
    <message>
      <source>My Computer</source>
      <translation>Tölvan mín</translation>
    </message>
    <message>
      <source>Look in:</source>
      <translation>Leita í:</translation>
    </message>
    <message>
      <source>Create a New Folder</source>
      <translation>Búa til nýja möppu</translation>
    </message>
    <message>
      <source>%1 File</source>
      <translation>%1-skrá</translation>
    </message>
    <message>
      <source>Files of type:</source>
      <translation>Skráargerð:</translation>
    </message>
    <message>
      <source>Find Directory</source>
      <translation>Finna möppu</translation>
    </message>
    <message>
      <source>Show &amp;hidden files</source>
      <translation>Sýna &amp;faldar skrár</translation>
    </message>
    <message>
      <source>Save As</source>
      <translation>Vista sem</translation>
    </message>
    <message>
      <source>%1
Directory not found.
Please verify the correct directory name was given.</source>
      <translation>%1
Mappan fannst ekki.
Gættu að því hvort heiti möppunnar er rétt.</translation>
    </message>
    <message>
      <source>Sidebar</source>
      <translation>Hliðarstika</translation>
    </message>
    <message>
      <source>List View</source>
      <translation>Listi</translation>
    </message>
    <message>
      <source>&amp;Choose</source>
      <translation>&amp;Velja</translation>
    </message>
    <message>
      <source>&amp;Delete</source>
      <translation>&amp;Eyða</translation>
    </message>
    <message>
      <source>All files (*)</source>
      <translation>Allar skrár (*)</translation>
    </message>
    <message>
      <source>All Files (*)</source>
      <translation>Allar skrár (*)</translation>
    </message>
    <message>
      <source>Directories</source>
      <translation>Möppur</translation>
    </message>
    <message>
      <source>&amp;Rename</source>
      <translation>&amp;Gefa nýtt heiti</translation>
    </message>
    <message>
      <source>Could not delete directory.</source>
      <translation>Ekki tókst að eyða möppunni.</translation>
    </message>
    <message>
      <source>Directory:</source>
      <translation>Mappa:</translation>
    </message>
    <message>
      <source>Unknown</source>
      <translation>Óþekkt</translation>
    </message>
    <message>
      <source>%1 already exists.
Do you want to replace it?</source>
      <translation>%1 er þegar til.
Viltu skipta henni út?</translation>
    </message>
    <message>
      <source>Forward</source>
      <translation>Áfram</translation>
    </message>
    <message>
      <source>Go forward</source>
      <translation>Fara áfram</translation>
    </message>
    <message>
      <source>Go to the parent directory</source>
      <translation>Fara í möppuna ofar</translation>
    </message>
    <message>
      <source>Recent Places</source>
      <translation>Nýlegir staðir</translation>
    </message>
    <message>
      <source>Go back</source>
      <translation>Fara til baka</translation>
    </message>
    <message>
      <source>Change to detail view mode</source>
      <translation>Skipta í nákvæma sýn</translation>
    </message>
    <message>
      <source>Create New Folder</source>
      <translation>Búa til nýja möppu</translation>
    </message>
    <message>
      <source>Shortcut</source>
      <translation>Flýtivísun</translation>
    </message>
    <message>
      <source>Detail View</source>
      <translation>Nákvæm sýn</translation>
    </message>
    <message>
      <source>%1
File not found.
Please verify the correct file name was given.</source>
      <translation>%1
Skráin fannst ekki.
Gættu að því hvort skráarheitið er rétt.</translation>
    </message>
    <message>
      <source>Change to list view mode</source>
      <translation>Skipta í listasýn</translation>
    </message>
  </context>
  <context>
    <name>QPrintDialog</name>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Even Pages</source>
      <translation>Sléttar síður</translation>
    </message>
    <message>
      <source>Print</source>
      <translation>Prenta</translation>
    </message>
    <message>
      <source>&amp;Options &lt;&lt;</source>
      <translation>&amp;Valkostir &lt;&lt;</translation>
    </message>
    <message>
      <source>&amp;Options &gt;&gt;</source>
      <translation>&amp;Valkostir &gt;&gt;</translation>
    </message>
    <message>
      <source>Left to Right, Top to Bottom</source>
      <translation>Frá vinstri til hægri, ofan frá og niður</translation>
    </message>
    <message>
      <source>Right to Left, Bottom to Top</source>
      <translation>Frá hægri til vinstri, neðan frá og upp</translation>
    </message>
    <message>
      <source>Write PDF file</source>
      <translation>Skrifa PDF-skrá</translation>
    </message>
    <message>
      <source>&amp;Print</source>
      <translation>&amp;Prenta</translation>
    </message>
    <message>
      <source>1 (1x1)</source>
      <translation>1 (1x1)</translation>
    </message>
    <message>
      <source>2 (2x1)</source>
      <translation>2 (2x1)</translation>
    </message>
    <message>
      <source>4 (2x2)</source>
      <translation>4 (2x2)</translation>
    </message>
    <message>
      <source>6 (2x3)</source>
      <translation>6 (2x3)</translation>
    </message>
    <message>
      <source>9 (3x3)</source>
      <translation>9 (3x3)</translation>
    </message>
    <message>
      <source>16 (4x4)</source>
      <translation>16 (4x4)</translation>
    </message>
    <message>
      <source>Options 'Pages Per Sheet' and 'Page Set' cannot be used together.
Please turn one of those options off.</source>
      <translation>Ekki er hægt að nota „Síður á blað“ og „Síðuval“ saman.
Slökktu á öðru hvoru.</translation>
    </message>
    <message>
      <source>%1 already exists.
Do you want to overwrite it?</source>
      <translation>%1 er þegar til.
Viltu skrifa yfir hana?</translation>
    </message>
    <message>
      <source>Left to Right, Bottom to Top</source>
      <translation>Frá vinstri til hægri, neðan frá og upp</translation>
    </message>
    <message>
      <source>Odd Pages</source>
      <translation>Oddatölusíður</translation>
    </message>
    <message>
      <source>Local file</source>
      <translation>Skrá á þessari tölvu</translation>
    </message>
    <message>
      <source>There are conflicts in duplex settings. Do you want to fix them?</source>
      <translation>Stillingar tvíhliða prentunar stangast á. Viltu lagfæra þær?</translation>
    </message>
    <message>
      <source>Print to File (PDF)</source>
      <translation>Prenta í skrá (PDF)</translation>
    </message>
    <message>
      <source>Print To File ...</source>
      <translation>Prenta í skrá ...</translation>
    </message>
    <message>
      <source>Invalid Pages Definition</source>
      <translation>Ógild síðutilgreining</translation>
    </message>
    <message>
      <source>%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' to define ranges and make sure ranges do not intersect with each other.</source>
      <translation>%1 er ekki rétt skrifað. Notaðu ',' á milli síðna og bila, '-' fyrir bil, og gættu þess að bilin skarist ekki.</translation>
    </message>
    <message>
      <source>Automatic</source>
      <translation>Sjálfvirkt</translation>
    </message>
    <message>
      <source>Right to Left, Top to Bottom</source>
      <translation>Frá hægri til vinstri, ofan frá og niður</translation>
    </message>
    <message>
      <source>Bottom to Top, Left to Right</source>
      <translation>Neðan frá og upp, frá vinstri til hægri</translation>
    </message>
    <message>
      <source>The 'From' value cannot be greater than the 'To' value.</source>
      <translation>„Frá“ getur ekki verið hærra en „Til“.</translation>
    </message>
    <message>
      <source>All Pages</source>
      <translation>Allar síður</translation>
    </message>
    <message>
      <source>Duplex Settings Conflicts</source>
      <translation>Stillingar tvíhliða prentunar stangast á</translation>
    </message>
    <message>
      <source>%1 is a directory.
Please choose a different file name.</source>
      <translation>%1 er mappa.
Veldu annað skráarheiti.</translation>
    </message>
    <message>
      <source>File %1 is not writable.
Please choose a different file name.</source>
      <translation>Ekki er hægt að skrifa í skrána %1.
Veldu annað skráarheiti.</translation>
    </message>
    <message>
      <source>Bottom to Top, Right to Left</source>
      <translation>Neðan frá og upp, frá hægri til vinstri</translation>
    </message>
    <message>
      <source>Top to Bottom, Left to Right</source>
      <translation>Ofan frá og niður, frá vinstri til hægri</translation>
    </message>
    <message>
      <source>Top to Bottom, Right to Left</source>
      <translation>Ofan frá og niður, frá hægri til vinstri</translation>
    </message>
  </context>
  <context>
    <name>QPrintWidget</name>
    <message>
      <source>...</source>
      <translation>...</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>Form</translation>
    </message>
    <message>
      <source>Type:</source>
      <translation>Tegund:</translation>
    </message>
    <message>
      <source>&amp;Name:</source>
      <translation>&amp;Nafn:</translation>
    </message>
    <message>
      <source>Output &amp;file:</source>
      <translation>Úttaks&amp;skrá:</translation>
    </message>
    <message>
      <source>P&amp;roperties</source>
      <translation>&amp;Eiginleikar</translation>
    </message>
    <message>
      <source>Preview</source>
      <translation>Forskoðun</translation>
    </message>
    <message>
      <source>Printer</source>
      <translation>Prentari</translation>
    </message>
    <message>
      <source>Location:</source>
      <translation>Staðsetning:</translation>
    </message>
  </context>
  <context>
    <name>QPrintPropertiesWidget</name>
    <message>
      <source>Form</source>
      <translation>Form</translation>
    </message>
    <message>
      <source>Page</source>
      <translation>Síða</translation>
    </message>
    <message>
      <source>There are conflicts in some options. Please fix them.</source>
      <translation>Sumar stillingar stangast á. Lagfærðu þær.</translation>
    </message>
    <message>
      <source>Advanced</source>
      <translation>Ítarlegt</translation>
    </message>
  </context>
  <context>
    <name>QPrintPropertiesDialog</name>
    <message>
      <source>Advanced Option Conflicts</source>
      <translation>Ítarlegar stillingar stangast á</translation>
    </message>
    <message>
      <source>Job Options</source>
      <translation>Valkostir prentverks</translation>
    </message>
    <message>
      <source>Page Setup Conflicts</source>
      <translation>Síðustillingar stangast á</translation>
    </message>
    <message>
      <source>There are conflicts in some advanced options. Do you want to fix them?</source>
      <translation>Sumar ítarlegar stillingar stangast á. Viltu lagfæra þær?</translation>
    </message>
    <message>
      <source>There are conflicts in page setup options. Do you want to fix them?</source>
      <translation>Síðustillingar stangast á. Viltu lagfæra þær?</translation>
    </message>
    <message>
      <source>Printer Properties</source>
      <translation>Eiginleikar prentara</translation>
    </message>
  </context>
  <context>
    <name>QPrintSettingsOutput</name>
    <message>
      <source>to</source>
      <translation>til</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>Form</translation>
    </message>
    <message>
      <source>None</source>
      <translation>Ekkert</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>Í lit</translation>
    </message>
    <message>
      <source>Print all</source>
      <translation>Prenta allt</translation>
    </message>
    <message>
      <source>Pages</source>
      <translation>Síður</translation>
    </message>
    <message>
      <source>Current Page</source>
      <translation>Þessa síðu</translation>
    </message>
    <message>
      <source>Selection</source>
      <translation>Valið</translation>
    </message>
    <message>
      <source>Long side</source>
      <translation>Langhlið</translation>
    </message>
    <message>
      <source>Copies</source>
      <translation>Eintök</translation>
    </message>
    <message>
      <source>Print range</source>
      <translation>Hvað á að prenta</translation>
    </message>
    <message>
      <source>Color Mode</source>
      <translation>Litir</translation>
    </message>
    <message>
      <source>Options</source>
      <translation>Valkostir</translation>
    </message>
    <message>
      <source>Output Settings</source>
      <translation>Úttaksstillingar</translation>
    </message>
    <message>
      <source>Reverse</source>
      <translation>Öfug röð</translation>
    </message>
    <message>
      <source>Grayscale</source>
      <translation>Grátóna</translation>
    </message>
    <message>
      <source>Short side</source>
      <translation>Skammhlið</translation>
    </message>
    <message>
      <source>Collate</source>
      <translation>Raða eintökum</translation>
    </message>
    <message>
      <source>Copies:</source>
      <translation>Eintök:</translation>
    </message>
    <message>
      <source>Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.</source>
      <translation>Tilgreindu síður eða bil, aðskilin með kommum. Bil eru tvær tölur með bandstriki á milli. Dæmi: 3,5-7,9 prentar síður 3, 5, 6, 7 og 9.</translation>
    </message>
    <message>
      <source>Pages from</source>
      <translation>Síður frá</translation>
    </message>
    <message>
      <source>Page Set:</source>
      <translation>Síðuval:</translation>
    </message>
    <message>
      <source>Duplex Printing</source>
      <translation>Tvíhliða prentun</translation>
    </message>
    <message>
      <source>Off</source>
      <translation>Slökkt</translation>
    </message>
    <message>
      <source>Short side binding</source>
      <translation>Bundið á skammhlið</translation>
    </message>
    <message>
      <source>Double Sided Printing</source>
      <translation>Prentað báðum megin</translation>
    </message>
    <message>
      <source>Long side binding</source>
      <translation>Bundið á langhlið</translation>
    </message>
  </context>
  <context>
    <name>QPageSetupWidget</name>
    <message>
      <source>CC</source>
      <translation>CC</translation>
    </message>
    <message>
      <source>DD</source>
      <translation>DD</translation>
    </message>
    <message>
      <source>in</source>
      <translation>in</translation>
    </message>
    <message>
      <source>mm</source>
      <translation>mm</translation>
    </message>
    <message>
      <source>pt</source>
      <translation>pt</translation>
    </message>
    <message>
      <source>P̸</source>
      <translation>P̸</translation>
    </message>
    <message>
      <source>Form</source>
      <translation>Form</translation>
    </message>
    <message>
      <source>bottom margin</source>
      <translation>neðri spássía</translation>
    </message>
    <message>
      <source>Paper</source>
      <translation>Pappír</translation>
    </message>
    <message>
      <source>Paper source:</source>
      <translation>Pappírsbakki:</translation>
    </message>
    <message>
      <source>right margin</source>
      <translation>hægri spássía</translation>
    </message>
    <message>
      <source>Pica (P̸)</source>
      <translation>Pica (P̸)</translation>
    </message>
    <message>
      <source>Margins</source>
      <translation>Spássíur</translation>
    </message>
    <message>
      <source>Custom</source>
      <translation>Sérsniðið</translation>
    </message>
    <message>
      <source>Landscape</source>
      <translation>Langsnið</translation>
    </message>
    <message>
      <source>Page Layout</source>
      <translation>Uppsetning síðu</translation>
    </message>
    <message>
      <source>Width:</source>
      <translation>Breidd:</translation>
    </message>
    <message>
      <source>Orientation</source>
      <translation>Snúningur</translation>
    </message>
    <message>
      <source>Didot (DD)</source>
      <translation>Didot (DD)</translation>
    </message>
    <message>
      <source>Portrait</source>
      <translation>Skammsnið</translation>
    </message>
    <message>
      <source>Page order:</source>
      <translation>Röð síðna:</translation>
    </message>
    <message>
      <source>top margin</source>
      <translation>efri spássía</translation>
    </message>
    <message>
      <source>left margin</source>
      <translation>vinstri spássía</translation>
    </message>
    <message>
      <source>Page size:</source>
      <translation>Síðustærð:</translation>
    </message>
    <message>
      <source>Cicero (CC)</source>
      <translation>Cicero (CC)</translation>
    </message>
    <message>
      <source>Reverse portrait</source>
      <translation>Öfugt skammsnið</translation>
    </message>
    <message>
      <source>Millimeters (mm)</source>
      <translation>Millimetrar (mm)</translation>
    </message>
    <message>
      <source>Points (pt)</source>
      <translation>Punktar (pt)</translation>
    </message>
    <message>
      <source>Pages per sheet:</source>
      <translation>Síður á blað:</translation>
    </message>
    <message>
      <source>Inches (in)</source>
      <translation>Tommur (in)</translation>
    </message>
    <message>
      <source>Reverse landscape</source>
      <translation>Öfugt langsnið</translation>
    </message>
    <message>
      <source>Height:</source>
      <translation>Hæð:</translation>
    </message>
  </context>
  <context>
    <name>QPrintPreviewDialog</name>
    <message>
      <source>%1%</source>
      <translation>%1%</translation>
    </message>
    <message>
      <source>Print Preview</source>
      <translation>Forskoðun prentunar</translation>
    </message>
    <message>
      <source>Print</source>
      <translation>Prenta</translation>
    </message>
    <message>
      <source>Fit page</source>
      <translation>Heil síða</translation>
    </message>
    <message>
      <source>Zoom in</source>
      <translation>Stækka</translation>
    </message>
    <message>
      <source>Landscape</source>
      <translation>Langsnið</translation>
    </message>
    <message>
      <source>Zoom out</source>
      <translation>Minnka</translation>
    </message>
    <message>
      <source>Fit width</source>
      <translation>Full breidd</translation>
    </message>
    <message>
      <source>Portrait</source>
      <translation>Skammsnið</translation>
    </message>
    <message>
      <source>Page Setup</source>
      <translation>Síðuuppsetning</translation>
    </message>
    <message>
      <source>Page setup</source>
      <translation>Síðuuppsetning</translation>
    </message>
    <message>
      <source>Show overview of all pages</source>
      <translation>Sýna allar síður</translation>
    </message>
    <message>
      <source>First page</source>
      <translation>Fyrsta síða</translation>
    </message>
    <message>
      <source>Last page</source>
      <translation>Síðasta síða</translation>
    </message>
    <message>
      <source>Show single page</source>
      <translation>Sýna eina síðu</translation>
    </message>
    <message>
      <source>Export to PDF</source>
      <translation>Flytja út í PDF</translation>
    </message>
    <message>
      <source>Previous page</source>
      <translation>Fyrri síða</translation>
    </message>
    <message>
      <source>Next page</source>
      <translation>Næsta síða</translation>
    </message>
    <message>
      <source>Show facing pages</source>
      <translation>Sýna opnu</translation>
    </message>
  </context>
  <context>
    <name>QCupsPrinterSupport</name>
    <message>
      <source>Authentication needed to use %1 on %2.</source>
      <translation>Auðkenningar er krafist til að nota %1 á %2.</translation>
    </message>
    <message>
      <source>Authentication needed to use %1.</source>
      <translation>Auðkenningar er krafist til að nota %1.</translation>
    </message>
    <message>
      <source>Authentication Needed</source>
      <translation>Auðkenningar krafist</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>Lykilorð:</translation>
    </message>
    <message>
      <source>Username:</source>
      <translation>Notandanafn:</translation>
    </message>
  </context>
  <context>
    <name>QPageSize</name>
    <message>
      <source>Custom</source>
      <translation>Sérsniðið</translation>
    </message>
    <message>
      <source>Custom (%1mm x %2mm)</source>
      <translation>Sérsniðið (%1mm x %2mm)</translation>
    </message>
    <message>
      <source>Custom (%1in x %2in)</source>
      <translation>Sérsniðið (%1in x %2in)</translation>
    </message>
    <message>
      <source>Custom (%1pt x %2pt)</source>
      <translation>Sérsniðið (%1pt x %2pt)</translation>
    </message>
    <message>
      <source>Postcard</source>
      <translation>Póstkort</translation>
    </message>
    <message>
      <source>Double Postcard</source>
      <translation>Tvöfalt póstkort</translation>
    </message>
  </context>
  <context>
    <name>QFontDatabase</name>
    <message>
      <source>Any</source>
      <translation>Öll</translation>
    </message>
    <message>
      <source>Bold</source>
      <translation>Feitt</translation>
    </message>
    <message>
      <source>Demi</source>
      <translation>Hálf</translation>
    </message>
    <message>
      <source>Thin</source>
      <translation>Mjótt</translation>
    </message>
    <message>
      <source>Black</source>
      <translation>Svart</translation>
    </message>
    <message>
      <source>Greek</source>
      <translation>Gríska</translation>
    </message>
    <message>
      <source>Latin</source>
      <translation>Latneskt</translation>
    </message>
    <message>
      <source>Light</source>
      <translation>Grannt</translation>
    </message>
    <message>
      <source>Cyrillic</source>
      <translation>Kyrillískt</translation>
    </message>
    <message>
      <source>Extra Light</source>
      <translation>Mjög grannt</translation>
    </message>
    <message>
      <source>Demi Bold</source>
      <translation>Hálffeitt</translation>
    </message>
    <message>
      <source>Italic</source>
      <translation>Skáletrað</translation>
    </message>
    <message>
      <source>Medium</source>
      <translation>Miðlungs</translation>
    </message>
    <message>
      <source>Normal</source>
      <translation>Venjulegt</translation>
    </message>
    <message>
      <source>Oblique</source>
      <translation>Hallandi</translation>
    </message>
    <message>
      <source>Symbol</source>
      <translation>Tákn</translation>
    </message>
    <message>
      <source>Extra Bold</source>
      <translation>Mjög feitt</translation>
    </message>
    <message>
      <source>Arabic</source>
      <translation>Arabíska</translation>
    </message>
    <message>
      <source>Hebrew</source>
      <translation>Hebreska</translation>
    </message>
    <message>
      <source>Japanese</source>
      <translation>Japanska</translation>
    </message>
    <message>
      <source>Korean</source>
      <translation>Kóreska</translation>
    </message>
    <message>
      <source>Simplified Chinese</source>
      <translation>Einfölduð kínverska</translation>
    </message>
    <message>
      <source>Traditional Chinese</source>
      <translation>Hefðbundin kínverska</translation>
    </message>
    <message>
      <source>Vietnamese</source>
      <translation>Víetnamska</translation>
    </message>
    <message>
      <source>Armenian</source>
      <translation>Armenska</translation>
    </message>
    <message>
      <source>Georgian</source>
      <translation>Georgíska</translation>
    </message>
    <message>
      <source>Thai</source>
      <translation>Taílenska</translation>
    </message>
    <message>
      <source>Runic</source>
      <translation>Rúnir</translation>
    </message>
    <message>
      <source>Syriac</source>
      <translation>Sýrlenska</translation>
    </message>
    <message>
      <source>Bengali</source>
      <translation>Bengalska</translation>
    </message>
    <message>
      <source>Tibetan</source>
      <translation>Tíbeska</translation>
    </message>
  </context>
  <context>
    <name>QLineEdit</name>
    <message>
      <source>Cu&amp;t</source>
      <translation>&amp;Klippa</translation>
    </message>
    <message>
      <source>&amp;Copy</source>
      <translation>&amp;Afrita</translation>
    </message>
    <message>
      <source>&amp;Redo</source>
      <translation>&amp;Endurtaka</translation>
    </message>
    <message>
      <source>&amp;Undo</source>
      <translation>A&amp;fturkalla</translation>
    </message>
    <message>
      <source>&amp;Paste</source>
      <translation>&amp;Líma</translation>
    </message>
    <message>
      <source>Delete</source>
      <translation>Eyða</translation>
    </message>
    <message>
      <source>Select All</source>
      <translation>Velja allt</translation>
    </message>
  </context>
  <context>
    <name>QWidgetTextControl</name>
    <message>
      <source>Cu&amp;t</source>
      <translation>&amp;Klippa</translation>
    </message>
    <message>
      <source>&amp;Copy</source>
      <translation>&amp;Afrita</translation>
    </message>
    <message>
      <source>&amp;Redo</source>
      <translation>&amp;Endurtaka</translation>
    </message>
    <message>
      <source>&amp;Undo</source>
      <translation>A&amp;fturkalla</translation>
    </message>
    <message>
      <source>&amp;Paste</source>
      <translation>&amp;Líma</translation>
    </message>
    <message>
      <source>Delete</source>
      <translation>Eyða</translation>
    </message>
    <message>
      <source>Select All</source>
      <translation>Velja allt</translation>
    </message>
    <message>
      <source>Copy &amp;Link Location</source>
      <translation>Afrita &amp;tengil</translation>
    </message>
  </context>
  <context>
    <name>QAbstractSpinBox</name>
    <message>
      <source>Step &amp;down</source>
      <translation>&amp;Lækka</translation>
    </message>
    <message>
      <source>&amp;Step up</source>
      <translation>&amp;Hækka</translation>
    </message>
    <message>
      <source>&amp;Select All</source>
      <translation>&amp;Velja allt</translation>
    </message>
  </context>
</TS>
