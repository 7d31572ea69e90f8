; The installer's own texts, in each of its languages ($1: the version
; installed; $0: the file in use). MUI2 and MultiUser.nsh bring the rest.

LangString NewerInstalled ${LANG_ENGLISH} "Ondavel $1 is already installed here, newer than this installer's version ${VERSION}. Nothing was changed. To go back to an older version, uninstall Ondavel first."
LangString FileInUse ${LANG_ENGLISH} "$INSTDIR\$0 cannot be replaced or removed: it is in use, perhaps by another user of this computer. Close every Ondavel window, then choose Retry."
LangString DesktopShortcut ${LANG_ENGLISH} "Desktop shortcut"

LangString NewerInstalled ${LANG_GERMAN} "Ondavel $1 ist hier bereits installiert und neuer als die Version ${VERSION} dieses Installationsprogramms. Es wurde nichts geändert. Um zu einer älteren Version zurückzukehren, deinstallieren Sie Ondavel zuerst."
LangString FileInUse ${LANG_GERMAN} "$INSTDIR\$0 kann nicht ersetzt oder entfernt werden: Die Datei wird verwendet, vielleicht von einem anderen Benutzer dieses Computers. Schließen Sie alle Ondavel-Fenster und wählen Sie dann „Wiederholen“."
LangString DesktopShortcut ${LANG_GERMAN} "Verknüpfung auf dem Desktop"

LangString NewerInstalled ${LANG_FRENCH} "Ondavel $1 est déjà installé ici, plus récent que la version ${VERSION} de ce programme d'installation. Rien n'a été modifié. Pour revenir à une version antérieure, désinstallez d'abord Ondavel."
LangString FileInUse ${LANG_FRENCH} "Impossible de remplacer ou de supprimer $INSTDIR\$0 : le fichier est utilisé, peut-être par un autre utilisateur de cet ordinateur. Fermez toutes les fenêtres d'Ondavel, puis choisissez Réessayer."
LangString DesktopShortcut ${LANG_FRENCH} "Raccourci sur le bureau"

LangString NewerInstalled ${LANG_SPANISH} "Ondavel $1 ya está instalado aquí y es más reciente que la versión ${VERSION} de este instalador. No se ha cambiado nada. Para volver a una versión anterior, desinstale Ondavel primero."
LangString FileInUse ${LANG_SPANISH} "No se puede reemplazar ni eliminar $INSTDIR\$0: está en uso, quizá por otro usuario de este equipo. Cierre todas las ventanas de Ondavel y elija Reintentar."
LangString DesktopShortcut ${LANG_SPANISH} "Acceso directo en el escritorio"

LangString NewerInstalled ${LANG_ITALIAN} "Ondavel $1 è già installato qui ed è più recente della versione ${VERSION} di questo programma di installazione. Non è stato modificato nulla. Per tornare a una versione precedente, disinstallare prima Ondavel."
LangString FileInUse ${LANG_ITALIAN} "Impossibile sostituire o rimuovere $INSTDIR\$0: il file è in uso, forse da un altro utente di questo computer. Chiudere tutte le finestre di Ondavel, poi scegliere Riprova."
LangString DesktopShortcut ${LANG_ITALIAN} "Collegamento sul desktop"

LangString NewerInstalled ${LANG_PORTUGUESE} "O Ondavel $1 já está instalado aqui e é mais recente do que a versão ${VERSION} deste instalador. Nada foi alterado. Para voltar a uma versão anterior, desinstale primeiro o Ondavel."
LangString FileInUse ${LANG_PORTUGUESE} "Não é possível substituir nem remover $INSTDIR\$0: o ficheiro está em uso, talvez por outro utilizador deste computador. Feche todas as janelas do Ondavel e escolha Repetir."
LangString DesktopShortcut ${LANG_PORTUGUESE} "Atalho no ambiente de trabalho"

LangString NewerInstalled ${LANG_PORTUGUESEBR} "O Ondavel $1 já está instalado aqui e é mais recente que a versão ${VERSION} deste instalador. Nada foi alterado. Para voltar a uma versão anterior, desinstale o Ondavel primeiro."
LangString FileInUse ${LANG_PORTUGUESEBR} "Não é possível substituir nem remover $INSTDIR\$0: o arquivo está em uso, talvez por outro usuário deste computador. Feche todas as janelas do Ondavel e escolha Repetir."
LangString DesktopShortcut ${LANG_PORTUGUESEBR} "Atalho na área de trabalho"

LangString NewerInstalled ${LANG_DUTCH} "Ondavel $1 is hier al geïnstalleerd en is nieuwer dan versie ${VERSION} van dit installatieprogramma. Er is niets gewijzigd. Verwijder Ondavel eerst om naar een oudere versie terug te gaan."
LangString FileInUse ${LANG_DUTCH} "$INSTDIR\$0 kan niet worden vervangen of verwijderd: het bestand is in gebruik, misschien door een andere gebruiker van deze computer. Sluit alle vensters van Ondavel en kies daarna Opnieuw."
LangString DesktopShortcut ${LANG_DUTCH} "Snelkoppeling op het bureaublad"

LangString NewerInstalled ${LANG_POLISH} "Ondavel $1 jest już tu zainstalowany i jest nowszy niż wersja ${VERSION} tego instalatora. Niczego nie zmieniono. Aby wrócić do starszej wersji, najpierw odinstaluj Ondavel."
LangString FileInUse ${LANG_POLISH} "Nie można zastąpić ani usunąć $INSTDIR\$0: plik jest używany, być może przez innego użytkownika tego komputera. Zamknij wszystkie okna programu Ondavel, a następnie wybierz Ponów próbę."
LangString DesktopShortcut ${LANG_POLISH} "Skrót na pulpicie"
