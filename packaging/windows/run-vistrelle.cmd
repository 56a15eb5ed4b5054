@echo off
rem Keeps the add-on running beside one server. The add-on never reconnects by
rem itself: it ends whenever the link to the simulator fails, so start it again
rem after a short pause. Give the folder that holds the server's
rem orvandel.tovek, or leave it out to use the folder of this file:
rem
rem   run-vistrelle.cmd C:\servers\myserver
setlocal
set "PROGRAM=%~dp0vistrelle.exe"
if "%~1"=="" (cd /d "%~dp0") else (cd /d "%~1" || exit /b 2)
:again
"%PROGRAM%"
echo *Vistrelle ended with status %ERRORLEVEL%; starting it again in 5 seconds
timeout /t 5 /nobreak >nul
goto again
