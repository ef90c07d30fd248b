; The Windows installer: the program, the typing-cost tool and the three sets (the default one, the
; fast layouts, the scanning set), with a Start-menu entry each as the Debian package's menu entries
; have, and an uninstaller. Built by scripts/package-windows.sh:
;   makensis -DVERSION=… -DBUILD=<cross build folder> -DDATA=<data folder> -DOUT=<setup.exe> fivekeys.nsi
; Installed silently with /S (and /D=FOLDER, last, for another folder); removed with uninstall.exe /S.
; A 64-bit installer for the 64-bit program: it runs where the program runs, without a 32-bit layer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "fivekeys"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MENU "$SMPROGRAMS\${PRODUCT}"

Name "Набор текста пятью клавишами"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; One set: its three files in a folder of its own (the default set in the program's folder, where the
; program also falls back to for any file the working folder lacks).
!macro DataSet folder from
  SetOutPath "${folder}"
  File "${from}\set.inf"
  File "${from}\dictionary.txt"
  File "${from}\text.txt"
!macroend

Section "fivekeys"
  SetShellVarContext all  ; the entries are every user's, as a package's menu entries are
  SetOutPath "$INSTDIR"
  File "${BUILD}\main\fivekeys.exe"
  File "${BUILD}\tools\fivekeys-cost.exe"
  !insertmacro DataSet "$INSTDIR" "${DATA}"
  !insertmacro DataSet "$INSTDIR\fast" "${DATA}\fast"
  !insertmacro DataSet "$INSTDIR\scan" "${DATA}\scan"
  SetOutPath "$INSTDIR\layouts"
  File "${DATA}\layouts\*.inf"

  ; A shortcut starts in the folder SetOutPath last named: each set is read from its own.
  CreateDirectory "${MENU}"
  SetOutPath "$INSTDIR"
  CreateShortCut "${MENU}\Набор текста пятью клавишами.lnk" "$INSTDIR\fivekeys.exe" "--save=auto --continue=on"
  SetOutPath "$INSTDIR\fast"
  CreateShortCut "${MENU}\Пять клавиш — быстрый набор.lnk" "$INSTDIR\fivekeys.exe" "--save=auto --continue=on"
  SetOutPath "$INSTDIR\scan"
  CreateShortCut "${MENU}\Пять клавиш — одной кнопкой.lnk" "$INSTDIR\fivekeys.exe" "--scan=one --save=auto --continue=on"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Набор текста пятью клавишами"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: a user's own files in the folder (a kept text) stay, and so
; does the folder then.
Section "Uninstall"
  SetShellVarContext all
  Delete "${MENU}\Набор текста пятью клавишами.lnk"
  Delete "${MENU}\Пять клавиш — быстрый набор.lnk"
  Delete "${MENU}\Пять клавиш — одной кнопкой.lnk"
  RMDir "${MENU}"
  !macro RemoveSet folder
    Delete "${folder}\set.inf"
    Delete "${folder}\dictionary.txt"
    Delete "${folder}\text.txt"
  !macroend
  !insertmacro RemoveSet "$INSTDIR\fast"
  !insertmacro RemoveSet "$INSTDIR\scan"
  RMDir "$INSTDIR\fast"
  RMDir "$INSTDIR\scan"
  Delete "$INSTDIR\layouts\*.inf"
  RMDir "$INSTDIR\layouts"
  !insertmacro RemoveSet "$INSTDIR"
  Delete "$INSTDIR\fivekeys.exe"
  Delete "$INSTDIR\fivekeys-cost.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
