; The Windows installer of Vexo Link, made by scripts/package-windows:
;   makensis -DVERSION=0.1.0 -DSTAGE=<folder of the programs and DLLs> -DOUTFILE=<setup.exe>
; /S installs (and the uninstaller uninstalls) silently. The uninstaller removes the program,
; its shortcuts and the .dmp file type; the user's downloads and settings stay.

Unicode true
; A 64-bit installer: it runs where only 64-bit programs do (a 64-bit-only Wine, too).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Vexo Link"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VexoLink"
!define PROGID "VexoLink.Dump"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "Vexo Link maintainers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Vexo Link"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Vexo Link.lnk" "$INSTDIR\vexo-link.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Vexo Link Demo.lnk" "$INSTDIR\vexo-link-demo.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\vexo-convert console.lnk" "$SYSDIR\cmd.exe" \
        '/k "cd /d "$DOCUMENTS" && set "PATH=$INSTDIR;%PATH%" && vexo-convert --help"'

    ; A saved dump opens in Vexo Link; Windows' own crash dumps share the suffix, so Vexo Link
    ; is offered for it rather than made the only program.
    WriteRegStr HKCR "${PROGID}" "" "Vexo survey dump"
    WriteRegStr HKCR "${PROGID}\DefaultIcon" "" "$INSTDIR\vexo-link.exe,0"
    WriteRegStr HKCR "${PROGID}\shell\open\command" "" '"$INSTDIR\vexo-link.exe" "%1"'
    WriteRegStr HKCR ".dmp\OpenWithProgids" "${PROGID}" ""
    ReadRegStr $0 HKCR ".dmp" ""
    StrCmp $0 "" 0 +2
        WriteRegStr HKCR ".dmp" "" "${PROGID}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vexo Link maintainers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vexo-link.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    RMDir /r "$SMPROGRAMS\${PRODUCT}"
    ReadRegStr $0 HKCR ".dmp" ""
    StrCmp $0 "${PROGID}" 0 +2
        DeleteRegValue HKCR ".dmp" ""
    DeleteRegValue HKCR ".dmp\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKCR ".dmp\OpenWithProgids"
    DeleteRegKey /ifempty HKCR ".dmp"
    DeleteRegKey HKCR "${PROGID}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The downloads (%LOCALAPPDATA%\vexo-link) and the settings (HKCU) belong to the user.
    RMDir /r "$INSTDIR"
SectionEnd
