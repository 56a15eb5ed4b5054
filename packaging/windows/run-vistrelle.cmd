@echo off
rem Keeps the add-on running beside one server. The add-on never reconnects by
rem itself: it ends whenever the link to the simulator fails, so start it again
rem after a short pause (not after status 78, a settings file it cannot use:
rem then the window waits for a key, so that the reason stays on the screen).
rem Give the folder that holds the server's orvandel.tovek, or leave it out to
rem use the folder of this file. A folder without orvandel.tovek gets a copy
rem of orvandel.tovek.example (beside this file) to edit.
rem
rem   run-vistrelle.cmd C:\servers\myserver
rem
rem Folders are named only inside quotes, so that ( ) & ! and spaces in
rem their names do no harm.
setlocal
set "FOLDER=%~1"
if "%FOLDER%"=="" set "FOLDER=%~dp0"
cd /d "%FOLDER%"
if errorlevel 1 goto no_folder
if exist orvandel.tovek goto again
if not exist "%~dp0orvandel.tovek.example" goto again
copy "%~dp0orvandel.tovek.example" orvandel.tovek >nul
if errorlevel 1 goto again
echo *Made orvandel.tovek from orvandel.tovek.example: edit it for your server (check-settings.cmd checks it)
:again
"%~dp0vistrelle.exe"
rem 78: the settings file holds a value the add-on cannot use. Every start
rem would end the same way, so it is not started again.
if "%ERRORLEVEL%"=="78" goto refused
echo *Vistrelle ended with status %ERRORLEVEL%; starting it again in 5 seconds
rem timeout is missing on some systems; ping of the own machine waits too.
timeout /t 5 /nobreak >nul 2>nul
if errorlevel 1 ping -n 6 127.0.0.1 >nul
goto again

:refused
echo *Vistrelle ended with status 78: orvandel.tovek holds a value it cannot use, named in the line above; not starting it again until the file is corrected
pause
exit /b 78

:no_folder
pause
exit /b 2
